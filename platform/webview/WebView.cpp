/*
 * Keeps a web page in an offscreen GTK window and turns it into pictures. Navigate builds the
 * window and view, connects the load signals and starts loading; Pump then runs GLib's main
 * context, which delivers those signals and the answers to snapshot requests. Once the state is
 * Shown, Pump asks for snapshots, and OnSnapshot copies each usable one into the shared picture.
 * The state block is shared with these callbacks, so Close frees it only when no snapshot is under
 * way and otherwise leaves that to OnSnapshot.
 */
#include "platform/webview/WebView.h"

#include <webkit2/webkit2.h>

#include <cctype>
#include <chrono>
#include <filesystem>

#include "platform/filename/GamePath.h"
#include "platform/sharedlib/SharedLib.h"

namespace {

struct RGLib {
  CSharedLib lib{"libglib-2.0.so.0"};
  SHAREDLIB_FUNCTION(lib, g_main_context_iteration);
  SHAREDLIB_FUNCTION(lib, g_error_free);
  SHAREDLIB_FUNCTION(lib, g_filename_to_uri);
  SHAREDLIB_FUNCTION(lib, g_free);
};
struct RGObject {
  CSharedLib lib{"libgobject-2.0.so.0"};
  SHAREDLIB_FUNCTION(lib, g_signal_connect_data);
  SHAREDLIB_FUNCTION(lib, g_signal_handlers_disconnect_matched);
};
struct RGtk {
  CSharedLib lib{"libgtk-3.so.0"};
  SHAREDLIB_FUNCTION(lib, gtk_disable_setlocale);
  SHAREDLIB_FUNCTION(lib, gtk_init_check);
  SHAREDLIB_FUNCTION(lib, gtk_offscreen_window_new);
  SHAREDLIB_FUNCTION(lib, gtk_container_add);
  SHAREDLIB_FUNCTION(lib, gtk_widget_set_size_request);
  SHAREDLIB_FUNCTION(lib, gtk_widget_show_all);
  SHAREDLIB_FUNCTION(lib, gtk_widget_destroy);
};
struct RWebKit {
  CSharedLib lib{"libwebkit2gtk-4.1.so.0"};
  SHAREDLIB_FUNCTION(lib, webkit_web_view_new);
  SHAREDLIB_FUNCTION(lib, webkit_web_view_load_uri);
  SHAREDLIB_FUNCTION(lib, webkit_web_view_stop_loading);
  SHAREDLIB_FUNCTION(lib, webkit_web_view_get_snapshot);
  SHAREDLIB_FUNCTION(lib, webkit_web_view_get_snapshot_finish);
};
struct RCairo {
  CSharedLib lib{"libcairo.so.2"};
  SHAREDLIB_FUNCTION(lib, cairo_surface_flush);
  SHAREDLIB_FUNCTION(lib, cairo_surface_destroy);
  SHAREDLIB_FUNCTION(lib, cairo_image_surface_get_data);
  SHAREDLIB_FUNCTION(lib, cairo_image_surface_get_width);
  SHAREDLIB_FUNCTION(lib, cairo_image_surface_get_height);
  SHAREDLIB_FUNCTION(lib, cairo_image_surface_get_stride);
  SHAREDLIB_FUNCTION(lib, cairo_image_surface_get_format);
};

// Only once Web() said so: the libraries, loaded.
const RGLib& GLib() { return *SharedLib_Load<RGLib>(); }
const RGObject& Signals() { return *SharedLib_Load<RGObject>(); }
const RGtk& Gtk() { return *SharedLib_Load<RGtk>(); }
const RWebKit& WebKit() { return *SharedLib_Load<RWebKit>(); }
const RCairo& Cairo() { return *SharedLib_Load<RCairo>(); }

// The libraries are there and GTK has started (it needs a display).
bool Web() {
  // Tried once: a failure is remembered too, so later calls return false without trying again.
  static const bool ready = [] {
    if (!SharedLib_Load<RGLib>() || !SharedLib_Load<RGObject>() || !SharedLib_Load<RGtk>() ||
        !SharedLib_Load<RWebKit>() || !SharedLib_Load<RCairo>())
      return false;
    // Has to come before gtk_init_check, which would otherwise set the locale itself.
    Gtk().gtk_disable_setlocale();  // numbers keep the runner's own locale
    return Gtk().gtk_init_check(nullptr, nullptr) != FALSE;
  }();
  return ready;
}

// Counted from one request to the next, so at most ten pictures a second.
constexpr auto kSnapshotEvery = std::chrono::milliseconds(100);

}  // namespace

// What the engine's callbacks reach: kept while a picture is asked for, even after Close.
struct RWebViewState {
  // The window contains the view, so destroying the window takes the view with it.
  GtkWidget* window = nullptr;
  GtkWidget* view = nullptr;
  TWebView::TState state = TWebView::TState::None;
  std::shared_ptr<const TPicture> picture;
  bool asking = false;  // a picture is being made
  bool closed = false;  // the view is gone: the picture's answer frees this
  std::chrono::steady_clock::time_point asked;
};

namespace {

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* s = static_cast<RWebViewState*>(data);
  // Committed means the page's first data has arrived. Only Loading may turn into Shown, so a load
  // that already failed stays Failed.
  if (event == WEBKIT_LOAD_COMMITTED && s->state == TWebView::TState::Loading)
    s->state = TWebView::TState::Shown;
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar*, GError*, gpointer data) {
  auto* s = static_cast<RWebViewState*>(data);
  // A load that breaks off after being committed has a page to show, so the state is left alone.
  if (event != WEBKIT_LOAD_COMMITTED && s->state == TWebView::TState::Loading)
    s->state = TWebView::TState::Failed;
  return TRUE;  // no error page of the engine's own
}

// Runs from the main context, possibly after Close. The result is finished and the surface
// released in either case, but a picture is stored only while the view is open.
void OnSnapshot(GObject* view, GAsyncResult* result, gpointer data) {
  auto* s = static_cast<RWebViewState*>(data);
  const RCairo& cairo = Cairo();
  GError* error = nullptr;
  cairo_surface_t* surface = WebKit().webkit_web_view_get_snapshot_finish(
      reinterpret_cast<WebKitWebView*>(view), result, &error);
  if (error) GLib().g_error_free(error);
  if (surface && !s->closed &&
      cairo.cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
    // Cairo must finish pending drawing before its pixels are read directly.
    cairo.cairo_surface_flush(surface);
    auto picture = std::make_shared<TPicture>();
    picture->width = cairo.cairo_image_surface_get_width(surface);
    picture->height = cairo.cairo_image_surface_get_height(surface);
    const int stride = cairo.cairo_image_surface_get_stride(surface);
    const unsigned char* data_bytes = cairo.cairo_image_surface_get_data(surface);
    picture->pixels.resize(size_t(picture->width) * size_t(picture->height));
    for (int y = 0; y < picture->height; y++) {
      // Stride counts bytes and may include padding, while the picture's rows are packed. At width
      // 640 and stride 2560, row 2 is read from byte 5120 and written from pixel 1280.
      const auto* row = reinterpret_cast<const uint32_t*>(data_bytes + size_t(y) * size_t(stride));
      std::copy(row, row + picture->width, picture->pixels.begin() + ptrdiff_t(y) * picture->width);
    }
    // A new object replaces the old one, so a caller still holding the former picture sees it
    // unchanged.
    s->picture = std::move(picture);
  }
  if (surface) cairo.cairo_surface_destroy(surface);
  s->asking = false;
  // Must stay last, as nothing may touch s afterwards.
  if (s->closed) delete s;
}

}  // namespace

std::string WebView_Uri(const std::string& address) {
  // A scheme: two or more letters, digits, "+", "-" or "." before a colon ("C:" is a drive).
  size_t colon = address.find(':');
  bool scheme = colon != std::string::npos && colon >= 2 && std::isalpha(uint8_t(address[0]));
  for (size_t i = 0; scheme && i < colon; i++) {
    const char c = address[i];
    scheme = std::isalnum(uint8_t(c)) || c == '+' || c == '-' || c == '.';
  }
  if (scheme) return address;
  const std::string path = File_GamePath(address);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return "http://" + address;
  const RGLib* glib = SharedLib_Load<RGLib>();
  const std::string absolute = std::filesystem::absolute(path, error).string();
  // GLib escapes what a URI cannot hold, a space becoming %20; if it gives nothing, the plain path
  // is used.
  gchar* uri = glib ? glib->g_filename_to_uri(absolute.c_str(), nullptr, nullptr) : nullptr;
  if (!uri) return "file://" + absolute;
  std::string text = uri;
  glib->g_free(uri);
  return text;
}

TWebView::~TWebView() { Close(); }

bool TWebView::Navigate(const std::string& address, int width, int height) {
  // The earlier page goes first, even if this call then returns false.
  Close();
  if (!Web()) return false;
  const std::string uri = WebView_Uri(address);
  w_state = new RWebViewState;
  RWebViewState& s = *w_state;
  s.window = Gtk().gtk_offscreen_window_new();
  s.view = WebKit().webkit_web_view_new();
  Gtk().gtk_widget_set_size_request(s.view, width, height);
  Gtk().gtk_container_add(reinterpret_cast<GtkContainer*>(s.window), s.view);
  Gtk().gtk_widget_show_all(s.window);
  // Connected before the load starts so that no event is missed; the state's address passed here
  // is also what Close finds the handlers by.
  Signals().g_signal_connect_data(s.view, "load-changed", G_CALLBACK(OnLoadChanged), &s, nullptr,
                                  GConnectFlags(0));
  Signals().g_signal_connect_data(s.view, "load-failed", G_CALLBACK(OnLoadFailed), &s, nullptr,
                                  GConnectFlags(0));
  s.state = TState::Loading;
  WebKit().webkit_web_view_load_uri(reinterpret_cast<WebKitWebView*>(s.view), uri.c_str());
  return true;
}

void TWebView::Pump() {
  if (!Web()) return;
  // Stops when nothing is pending, and after 64 rounds at the latest, so a busy engine cannot hold
  // up the caller. This runs even without a page, which lets a snapshot left over from a closed
  // view arrive and free its state.
  for (int i = 0; i < 64 && GLib().g_main_context_iteration(nullptr, FALSE); i++) {
  }
  if (!w_state || w_state->state != TState::Shown || w_state->asking) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - w_state->asked < kSnapshotEvery) return;
  // One request at a time: OnSnapshot clears this flag, and until then Close must not free the
  // state.
  w_state->asking = true;
  w_state->asked = now;
  WebKit().webkit_web_view_get_snapshot(reinterpret_cast<WebKitWebView*>(w_state->view),
                                        WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                        WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, OnSnapshot, w_state);
}

TWebView::TState TWebView::State() const { return w_state ? w_state->state : TState::None; }

std::shared_ptr<const TPicture> TWebView::Picture() const {
  return w_state ? w_state->picture : nullptr;
}

void TWebView::Close() {
  if (!w_state) return;
  RWebViewState* s = w_state;
  w_state = nullptr;
  // Done before loading is stopped, since stopping can itself raise load-failed on a state that is
  // being taken down.
  Signals().g_signal_handlers_disconnect_matched(s->view, G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                                 nullptr, s);
  WebKit().webkit_web_view_stop_loading(reinterpret_cast<WebKitWebView*>(s->view));
  Gtk().gtk_widget_destroy(s->window);
  s->closed = true;
  if (!s->asking) delete s;  // else the picture's answer does
}
