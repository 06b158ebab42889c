// Pictures for the renderer's tests, read straight from the renderer: a frame painted on the
// tests' offscreen GL context (made once, current whenever a picture is painted), no file between.
#pragma once

#include <vector>

#include "backend.h"
#include "frame_painter.h"
#include "png_image.h"
#include "view.h"

// Makes the tests' offscreen context current; false (with a failed expectation saying why) where
// there is none. Painters live and die while it is current.
bool offscreenContextCurrent();

// The frame painted by the painter at the view's size and read back; empty when it could not be
// painted. CANNONCAR_KEEP_PICTURES names a folder where each picture is also written, to be looked
// at.
Image paintedPicture(FramePainter& painter, const View& view, const std::vector<DrawCall>& calls);

// The frame painted by a fresh painter, as a program's first picture is.
Image paintedPicture(const View& view, const std::vector<DrawCall>& calls,
                     RendererOptions options = {});
