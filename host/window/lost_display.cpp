#include "lost_display.h"

#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
// After Xlib.h: the hook that sees each event as it comes off the connection.
#include <X11/Xlibint.h>

#include <atomic>

// GLFW's X11 connection and window. Declared as glfw3native.h declares them: that header would
// also pull in the XRandR headers, which nothing here uses.
extern "C" Display* glfwGetX11Display();
extern "C" Window glfwGetX11Window(GLFWwindow* window);

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

std::atomic<bool> lost{false};
std::atomic<bool> destroyed{false};
std::string name;
Window watched = None;
WireToEvent convertEvent = nullptr;
XErrorHandler otherErrors = nullptr;

// Xlib's own handler prints its message and exits; the loss is told once, by the window.
int quietlyNoteLoss(Display*) {
  lost = true;
  return 0;
}

// Returning here, instead of exiting, makes Xlib mark the connection dead and carry on: later
// calls on it do nothing, and the frame loop ends the run as if the window had closed.
void carryOn(Display*, void*) {
  lost = true;
}

// GLFW reads the window's DestroyNotify and drops it; it is seen here on its way, whoever reads
// it. The server sends it before it refuses the first request that still names the window.
Bool noteDestruction(Display* display, XEvent* event, xEvent* wire) {
  const Bool converted = convertEvent(display, event, wire);
  if (event->type == DestroyNotify && event->xdestroywindow.window == watched) destroyed = true;
  return converted;
}

// Requests already on their way when the window went (a swap, a picture put into it) are
// refused; Xlib's own handler would end the process on the first. Other errors go where they went.
int quietlyRefused(Display* display, XErrorEvent* error) {
  if (destroyed || (watched != None && error->resourceid == watched)) {
    destroyed = true;
    return 0;
  }
  return otherErrors ? otherErrors(display, error) : 0;
}

}  // namespace

void watchForLostDisplay() {
  Display* display = glfwGetX11Display();
  if (!display) return;
  const char* opened = DisplayString(display);
  name = opened ? opened : "";
  XSetIOErrorHandler(quietlyNoteLoss);
  XSetIOErrorExitHandler(display, carryOn, nullptr);
}

void watchWindow(GLFWwindow* window) {
  Display* display = glfwGetX11Display();
  if (!display || watched != None) return;
  watched = glfwGetX11Window(window);
  convertEvent = XESetWireToEvent(display, DestroyNotify, noteDestruction);
  otherErrors = XSetErrorHandler(quietlyRefused);
}

bool displayLost() {
  return lost;
}

bool windowDestroyed() {
  return destroyed;
}

std::string displayName() {
  return name;
}
