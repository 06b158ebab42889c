// The car's and the missiles' sizes and the wheels' drive torque: the builders give the engine
// these shapes, the drawing draws the same shapes, and the step drives the wheels with the torque
// the car was built with.
// They are floats, as every real the game hands the engine is (core/single_precision.h).
#pragma once

inline constexpr float kChassisLength = 3.5f;
inline constexpr float kChassisWidth = 2.5f;
inline constexpr float kChassisHeight = 1.0f;
// the chassis box's sides along its x, y and z axes, as the drawing takes them
inline constexpr double kChassisSides[3] = {kChassisLength, kChassisWidth, kChassisHeight};
inline constexpr float kWheelRadius = 0.5f;
// the most torque a wheel's drive motor may use to reach the car's speed
inline constexpr float kDriveMaxTorque = 25;
inline constexpr float kMissileRadius = 0.2f;
