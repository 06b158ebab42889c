// A display that goes away under a running window (a remote session that drops, an X server
// that is killed), or a window another program destroys (xdotool windowclose), ends the run as a
// closed window does, instead of Xlib ending the process. Where GLFW cannot answer, the X
// connection is asked here, and nowhere else.
#pragma once

#include <string>

struct GLFWwindow;

// Watches GLFW's X11 connection, once GLFW is initialised.
void watchForLostDisplay();
// Watches the game's own window, once it is made: its destruction by another program is noted,
// and the X server's refusals of the requests that still name it are taken quietly.
void watchWindow(GLFWwindow* window);
// True once the connection to the display is lost: from then on nothing reaches the screen.
bool displayLost();
// True once another program has destroyed the window: nothing reaches the screen either.
bool windowDestroyed();
// The display's name, as the connection was opened ("" before watchForLostDisplay, or where GLFW
// has no X11 display).
std::string displayName();
