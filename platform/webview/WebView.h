#pragma once
// Web pages shown by a browser engine (WebKitGTK), drawn into a window that no one sees and
// taken as pictures for the runner's own windows to draw. The engine's libraries are opened the
// first time a page is shown; its work runs when Pump is called, on the calling thread (the
// engine's own processes load and render the page).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/picture/Picture.h"

struct RWebViewState;

class TWebView {
 public:
  enum class TState { None, Loading, Shown, Failed };
  TWebView() = default;
  ~TWebView();
  TWebView(const TWebView&) = delete;
  TWebView& operator=(const TWebView&) = delete;

  // Starts loading the page in width x height: an address with a scheme ("https:", "file:",
  // ...), a file of the game (File_GamePath), else a web address without its "http://". False
  // when the engine cannot be started (no display it can use).
  bool Navigate(const std::string& address, int width, int height);
  // Runs the engine's pending work without waiting, and asks for a new picture now and then.
  void Pump();
  // Loading until the page begins to show (Shown) or could not be loaded (Failed).
  TState State() const;
  // The latest picture of the page (0xAARRGGBB, width x height); null before the first.
  std::shared_ptr<const TPicture> Picture() const;
  void Close();

 private:
  RWebViewState* w_state = nullptr;
};

// The address as the engine takes it (see Navigate).
std::string WebView_Uri(const std::string& address);
