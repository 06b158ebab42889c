/*
 * Serves the GL build: the offscreen pictures and the window each quiet the shader cache before
 * their renderer starts.
 */
#include "offscreen.h"
#include "renderers.h"
#include "shader_cache.h"
#include "window.h"

std::string missingRenderer() {
  return {};
}

std::unique_ptr<Presenter> makePictures(const View& view, std::string& error) {
  quietShaderCache();
  return makeOffscreenPictures(view, error);
}

ExitStatus playInWindow(Session& session) {
  quietShaderCache();
  return runWindow(session);
}
