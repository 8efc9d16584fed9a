/*
 * Embeds a WebKitGTK view in a window as a core::WebEngine, turning WebKit's signals into the
 * host's navigation, error, title, context-menu, new-window and external-call events. Each WebView
 * registers itself in Views() under its window handle, so free functions and idle callbacks can
 * find it or learn that it is gone. Calls into the page go through Evaluate, which waits on the
 * engine until the answer comes or a deadline passes, and which refuses while the page is blocked
 * in a dialog or in window creation. Input events become MSG records and are offered to the
 * thread's message filters before the page sees them. window.external is an injected script that
 * asks about names through a prompt and posts calls back as script messages.
 */
#include "platform/gtk/web_view.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include "platform/core/atl/message_loop.h"
#include "platform/core/browser/form_body.h"
#include "platform/core/text/utf.h"
#include "platform/core/window/window_manager.h"
#include "platform/exdisp.h"
#include "platform/gtk/engine_wait.h"
#include "platform/gtk/input_map.h"
#include "platform/gtk/native_window.h"
#include "platform/gtk/web_data.h"
#include "platform/gtk/web_script.h"
#include "platform/shellapi.h"

namespace glider::gtk {

namespace {

using core::Utf8ToWide;
using core::WideToUtf8;

// Upper bound, in milliseconds, on how long Evaluate waits for the page's answer.
constexpr int kPageCallDeadlineMs = 5000;

// Hides the scroll bars of every frame; the page can still be scrolled.
constexpr const char* kNoScrollbars =
    "::-webkit-scrollbar { display: none !important; width: 0; height: 0; }";

// window.external as a non-writable property. Its members are the methods the client's
// object knows, asked for by name as the page first touches one (see kExternalQuestion);
// a call reaches the client as a script message.
constexpr const char* kExternalQuestion = "\x01glider: window.external has";
// Injected at document start into every frame while external_ is on. The Proxy asks about each
// name once, through a prompt whose message is the kExternalQuestion text and whose default text
// is the name; an answer of "1" means the name exists, and the result is cached in known. prompt
// is bound when the script runs, so a page that replaces window.prompt later does not change it. A
// known name yields a function that posts {name, args} to the gliderExternal handler. If
// window.external cannot be redefined, the error is swallowed.
constexpr const char* kExternalScript = R"JS((function() {
  var ask = window.prompt.bind(window);
  var known = new Map();
  var has = function(name) {
    if (typeof name !== 'string') return false;
    if (!known.has(name)) known.set(name, ask("\x01glider: window.external has", name) === "1");
    return known.get(name);
  };
  var post = function(name, args) {
    window.webkit.messageHandlers.gliderExternal.postMessage({name: name, args: Array.prototype.slice.call(args)});
  };
  var external = new Proxy({}, {
    get: function(target, name) {
      if (!has(name)) return undefined;
      return function() { post(name, arguments); };
    },
    has: function(target, name) { return has(name); }
  });
  try {
    Object.defineProperty(window, 'external', {value: external, writable: false, configurable: false});
  } catch (e) {}
})();)JS";

class WebView;
// Maps each window handle to its live view: the constructor adds the entry and the destructor
// removes it, and callbacks that may outlive a view look it up here instead of keeping the
// pointer.
std::map<HWND, WebView*>& Views() {
  static std::map<HWND, WebView*> views;
  return views;
}

// A null C string becomes an empty string.
std::wstring WideOf(const char* text) { return text ? Utf8ToWide(text) : std::wstring(); }

class WebView final : public core::WebEngine {
 public:
  WebView(core::Window& w, core::WebEngineHost& host) : hwnd_(w.handle), host_(host) {
    // Each view gets its own content manager, so the scripts and style sheets added by SetExternal
    // and SetScrollbars reach only this view.
    content_ = webkit_user_content_manager_new();
    view_ = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", SharedContext(),
                                    "user-content-manager", content_, nullptr));
    // Sinking the floating reference keeps the widget alive while Place removes it from one
    // container and puts it into another; the destructor drops this reference.
    g_object_ref_sink(view_);
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view_));
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Page script may open windows without a user gesture; such requests come to the new-window
    // decision and to OnCreate, and both pass them to the host.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view_, "notify::title", G_CALLBACK(OnTitle), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(view_, "event", G_CALLBACK(OnInput), this);
    // The page waits while its dialog is handled: no calls into it from in there. The
    // default handler ends the emission, so the flag goes when the loop is next idle.
    g_signal_connect(view_, "script-dialog", G_CALLBACK(OnScriptDialog), this);
    g_signal_connect(content_, "script-message-received::gliderExternal", G_CALLBACK(OnScriptMessage), this);
    // Registering the handler creates window.webkit.messageHandlers.gliderExternal, which the
    // injected script posts to.
    webkit_user_content_manager_register_script_message_handler(content_, "gliderExternal");
    // The view is registered before PlaceWebView, which finds it through Views().
    Views()[hwnd_] = this;
    PlaceWebView(w);
  }

  ~WebView() override {
    // Removing the entry first means idle callbacks and PlaceWebView no longer reach this view;
    // disconnecting the handlers keeps signals emitted during destruction from calling into it.
    Views().erase(hwnd_);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    webkit_user_content_manager_unregister_script_message_handler(content_, "gliderExternal");
    gtk_widget_destroy(view_);
    g_object_unref(view_);
    g_object_unref(content_);
  }

  // core::WebEngine
  bool Navigate(const std::wstring& url, const std::string& postBody, const std::wstring&) override {
    // Without a body this is a plain URI load, and it returns true without waiting for the load.
    if (postBody.empty()) {
      webkit_web_view_load_uri(Web(), WideToUtf8(url).c_str());
      return true;
    }
    // WebKit loads no request with a body: a page that posts the form does.
    std::vector<core::FormField> fields;
    // A body that FormFields cannot split into fields loads nothing and returns false.
    if (!core::FormFields(postBody, fields)) return false;
    std::string html = PostingPage(WideToUtf8(url), fields);
    webkit_web_view_load_html(Web(), html.c_str(), "about:blank");
    return true;
  }
  void Reload() override { webkit_web_view_reload(Web()); }
  void Stop() override { webkit_web_view_stop_loading(Web()); }
  std::wstring Url() override { return WideOf(webkit_web_view_get_uri(Web())); }
  bool HasDocument() override { return hasDocument_; }
  bool Loading() override { return loading_; }

  bool HasFunction(const std::wstring& name) override {
    // Returns false until the first load has committed, since until then there is no document to
    // ask.
    if (!hasDocument_) return false;
    std::string script = "typeof window[" + JsString(name) + "] === 'function'";
    bool isFunction = false;
    return Evaluate(script, &isFunction) && isFunction;
  }
  bool CallFunction(const std::wstring& name, const std::vector<core::ScriptValue>& args) override {
    if (!hasDocument_) return false;
    // The trailing true makes the script's result true whatever the function returns. Evaluate
    // succeeds only when the script yields a value, so a throwing call or a timeout reports false.
    std::string script = "window[" + JsString(name) + "](" + JsArguments(args) + "); true";
    return Evaluate(script, nullptr);
  }
  void Focus() override { gtk_widget_grab_focus(view_); }
  void SetScrollbars(core::FrameId, bool show) override {
    // Nothing changes when the state already matches; for example, show=true with noScrollbars_
    // false returns at once.
    if (show == !noScrollbars_) return;
    noScrollbars_ = !show;
    // Clearing every style sheet is enough because this is the only place a sheet is added to this
    // content manager.
    webkit_user_content_manager_remove_all_style_sheets(content_);
    if (!noScrollbars_) return;
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
        kNoScrollbars, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content_, sheet);
    webkit_user_style_sheet_unref(sheet);
  }
  void SetDropTarget(bool accept) override {
    // accept=true leaves the view's drop handling as it is.
    if (!accept) gtk_drag_dest_unset(view_);
  }

  void Place(core::Window& w) {
    core::WindowManager& m = core::WindowManager::Get();
    core::Window* top = &w;
    while (top && top->IsChild()) top = m.Find(top->parent);
    NativeWindow* n = top ? NativeOf(*top) : nullptr;
    if (!n) return;
    // Reparents only when the top-level window changed; the sunk reference keeps the widget alive
    // across gtk_container_remove.
    if (gtk_widget_get_parent(view_) != n->fixed) {
      if (GtkWidget* old = gtk_widget_get_parent(view_)) gtk_container_remove(GTK_CONTAINER(old), view_);
      gtk_fixed_put(GTK_FIXED(n->fixed), view_, 0, 0);
    }
    RECT child = core::ScreenRect(w);
    // The position is relative to the top-level window; for example, a child at screen (110, 220)
    // in a top-level window at (100, 200) is put at (10, 20).
    int x = child.left - top->rect.left, y = child.top - top->rect.top;
    gtk_fixed_move(GTK_FIXED(n->fixed), view_, x, y);
    // The size request is at least 1 x 1, and a zero-sized or invisible window hides the view
    // instead.
    gtk_widget_set_size_request(view_, std::max(1, w.Width()), std::max(1, w.Height()));
    if (core::EffectivelyVisible(w) && w.Width() > 0 && w.Height() > 0)
      gtk_widget_show(view_);
    else
      gtk_widget_hide(view_);
  }

  GtkWidget* Widget() const { return view_; }

 private:
  WebKitWebView* Web() const { return WEBKIT_WEB_VIEW(view_); }

  // Evaluates script in the page and waits for its answer (or the deadline); input held
  // meanwhile. The page can be blocked inside `create`: no call then.
  bool Evaluate(const std::string& script, bool* boolResult) {
    // blocked_ is set while the page waits inside a script dialog or inside OnCreate, and then the
    // call returns false at once.
    if (blocked_) return false;
    // The record is on the heap because the callback can run after Evaluate has returned; Evaluate
    // deletes it when the answer has come, and otherwise the callback deletes it once abandoned is
    // set.
    struct Pending {
      bool done = false;
      bool ok = false;
      bool value = false;
      bool abandoned = false;
    };
    auto* pending = new Pending();
    GCancellable* cancellable = g_cancellable_new();
    webkit_web_view_evaluate_javascript(
        Web(), script.c_str(), -1, nullptr, nullptr, cancellable,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          auto* p = static_cast<Pending*>(data);
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
          if (value) {
            p->ok = true;
            // value is true only for a boolean true result; for example, a number 1 gives false.
            p->value = jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
            g_object_unref(value);
          }
          if (error) g_error_free(error);
          p->done = true;
          if (p->abandoned) delete p;
        },
        pending);
    // Returns once pending->done is set or kPageCallDeadlineMs has passed.
    WaitOnEngine(pending->done, kPageCallDeadlineMs);
    bool ok = pending->done && pending->ok;
    // After a timeout, *boolResult receives false, the record's initial value.
    if (boolResult) *boolResult = pending->value;
    if (pending->done) {
      delete pending;
    } else {
      pending->abandoned = true;
      // The callback still runs for a cancelled call and then frees the record, since abandoned is
      // set.
      g_cancellable_cancel(cancellable);
    }
    g_object_unref(cancellable);
    return ok;
  }

  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<WebView*>(data);
    // Each handled type decides itself and returns TRUE; other types return FALSE and get WebKit's
    // default handling.
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
        std::wstring url = WideOf(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
        // Sub-frames are not told apart here: every navigation counts as the top frame's.
        if (!self->host_.BeforeNavigate(core::kTopFrame, url, nullptr)) {
          webkit_policy_decision_ignore(decision);
          return TRUE;
        }
        // external_ is set again for each allowed navigation, so the script injected at document
        // start matches what the host wants for the coming document.
        self->SetExternal(self->host_.WantsExternal());
        webkit_policy_decision_use(decision);
        return TRUE;
      }
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
        std::wstring url = WideOf(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
        // WebKit never opens the window itself; the host gets the target URL and the current one.
        webkit_policy_decision_ignore(decision);
        self->host_.NewWindow(url, self->Url());
        return TRUE;
      }
      case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        // WebKit shows an error status like any page; the control reports it as an error
        // before the document commits, so a cancelled one leaves the page shown.
        if (webkit_response_policy_decision_is_main_frame_main_resource(response)) {
          WebKitURIResponse* r = webkit_response_policy_decision_get_response(response);
          guint status = webkit_uri_response_get_status_code(r);
          // The HTTP status is passed as the HRESULT unchanged, so a 404 arrives as 404. When the
          // host cancels, failed_ makes OnLoadFailed skip a second report and makes the finished
          // load skip DocumentComplete.
          if (status >= 400 &&
              self->host_.NavigateError(core::kTopFrame, WideOf(webkit_uri_response_get_uri(r)),
                                        static_cast<HRESULT>(status))) {
            self->failed_ = true;
            webkit_policy_decision_ignore(decision);
            return TRUE;
          }
        }
        // Nothing is downloaded: a response the view cannot show ends the navigation.
        if (!webkit_response_policy_decision_is_mime_type_supported(response))
          webkit_policy_decision_ignore(decision);
        else
          webkit_policy_decision_use(decision);
        return TRUE;
      }
      default:
        // Other decision types are left to WebKit.
        return FALSE;
    }
  }

  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    auto* self = static_cast<WebView*>(data);
    std::wstring url = WideOf(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    // blocked_ stays set during the host's call, so an Evaluate made from inside NewWindow returns
    // false instead of waiting on a page that is itself waiting.
    self->blocked_ = true;
    self->host_.NewWindow(url, self->Url());
    self->blocked_ = false;
    return nullptr;  // no window for the page
  }

  static void OnLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebView*>(data);
    std::wstring url = WideOf(webkit_web_view_get_uri(web));
    switch (event) {
      case WEBKIT_LOAD_STARTED:
        // A new load clears failed_, so an earlier error cannot suppress this load's
        // DocumentComplete.
        self->loading_ = true;
        self->failed_ = false;
        break;
      case WEBKIT_LOAD_COMMITTED:
        // hasDocument_ stays true once any load has committed.
        self->hasDocument_ = true;
        self->host_.NavigateComplete(core::kTopFrame, url);
        break;
      case WEBKIT_LOAD_FINISHED:
        self->loading_ = false;
        // DocumentComplete is sent only for loads that were not reported as failed, and failed_ is
        // then cleared for the next load.
        if (!self->failed_) self->host_.DocumentComplete(core::kTopFrame, url);
        self->failed_ = false;
        break;
      default:
        break;
    }
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* self = static_cast<WebView*>(data);
    if (self->failed_) return TRUE;  // already reported (an error status we refused)
    self->failed_ = true;
    self->loading_ = false;
    // A scheme WebKit cannot show (mail, chat) belongs to the desktop, as on Windows.
    if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) ||
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL)) {
      // The URI goes to ShellExecuteW, and no NavigateError is reported.
      ShellExecuteW(nullptr, L"open", WideOf(uri).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      return TRUE;
    }
    bool aborted = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                   g_error_matches(error, WEBKIT_POLICY_ERROR,
                                   WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    // A cancelled or interrupted load gives E_ABORT, a resolver error (a name that could not be
    // found) gives INET_E_RESOURCE_NOT_FOUND, and any other error gives INET_E_CANNOT_CONNECT.
    HRESULT status = aborted ? E_ABORT : INET_E_CANNOT_CONNECT;
    if (!aborted && error && error->domain == G_RESOLVER_ERROR) status = INET_E_RESOURCE_NOT_FOUND;
    bool cancel = self->host_.NavigateError(core::kTopFrame, WideOf(uri), status);
    // TRUE stops WebKit's own error page; that happens when the host cancels or when the load was
    // aborted, and otherwise WebKit shows its error page.
    return cancel || aborted ? TRUE : FALSE;
  }

  static void OnTitle(WebKitWebView* web, GParamSpec*, gpointer data) {
    static_cast<WebView*>(data)->host_.TitleChange(WideOf(webkit_web_view_get_title(web)));
  }

  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent* event, WebKitHitTestResult*,
                                gpointer data) {
    POINT pt{0, 0};
    gdouble x = 0, y = 0;
    // Without root coordinates the host gets (0, 0).
    if (event && gdk_event_get_root_coords(event, &x, &y))
      pt = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
    // Returning TRUE suppresses WebKit's menu, so WebKit shows its own menu only when
    // ShowContextMenu returns true.
    return static_cast<WebView*>(data)->host_.ShowContextMenu(pt) ? FALSE : TRUE;
  }

  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* self = static_cast<WebView*>(data);
    // Only a prompt whose message is exactly the question text is answered here; every other
    // dialog falls through to WebKit.
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_PROMPT &&
        std::strcmp(webkit_script_dialog_get_message(dialog), kExternalQuestion) == 0) {
      // The page's script waits for the answer, so a name is known before it is used.
      const std::wstring name = WideOf(webkit_script_dialog_prompt_get_default_text(dialog));
      // The answer is "1" only when external_ is on and the host knows the name; the empty text
      // means no, since the script compares against "1".
      const bool has = self->external_ && self->host_.HasExternalMethod(name);
      webkit_script_dialog_prompt_set_text(dialog, has ? "1" : "");
      // TRUE marks the dialog as handled, so nothing is shown to the user.
      return TRUE;
    }
    self->blocked_ = true;
    g_idle_add(
        +[](gpointer hwnd) -> gboolean {
          // Looked up by handle, so a view destroyed before the loop becomes idle is simply not
          // found.
          auto it = Views().find(static_cast<HWND>(hwnd));
          if (it != Views().end()) it->second->blocked_ = false;
          return G_SOURCE_REMOVE;
        },
        self->hwnd_);
    return FALSE;
  }

  static void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* self = static_cast<WebView*>(data);
    // Messages are dropped while external_ is off.
    if (!self->external_) return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    G_GNUC_END_IGNORE_DEPRECATIONS
    std::wstring method;
    std::vector<core::ScriptValue> args;
    // A message that is not a {name, args} object is dropped.
    if (!ReadExternalCall(message, method, args)) return;
    self->host_.CallExternal(method, args);
  }

  // Input for the page goes past the thread's message filters first.
  static gboolean OnInput(GtkWidget* widget, GdkEvent* event, gpointer data) {
    auto* self = static_cast<WebView*>(data);
    // The MSG is addressed to the view's window and carries the event's time; message stays zero
    // until one of the cases below fills it in.
    MSG msg{self->hwnd_, 0, 0, 0, static_cast<DWORD>(gdk_event_get_time(event)), {}};
    gdouble rx = 0, ry = 0;
    if (gdk_event_get_root_coords(event, &rx, &ry))
      msg.pt = POINT{static_cast<LONG>(rx), static_cast<LONG>(ry)};
    gdouble x = 0, y = 0;
    gdk_event_get_coords(event, &x, &y);
    // Window coordinates are packed as two 16-bit signed halves, the way WM_ mouse messages carry
    // them.
    LPARAM at =
        MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
    switch (event->type) {
      case GDK_MOTION_NOTIFY:
        msg.message = WM_MOUSEMOVE;
        msg.wParam = KeysOf(reinterpret_cast<GdkEventMotion*>(event)->state);
        msg.lParam = at;
        break;
      case GDK_BUTTON_PRESS:
      case GDK_BUTTON_RELEASE: {
        auto* e = reinterpret_cast<GdkEventButton*>(event);
        msg.message = ButtonMessage(e->button, event->type == GDK_BUTTON_PRESS);
        msg.wParam = KeysOf(e->state);
        msg.lParam = at;
        break;
      }
      case GDK_2BUTTON_PRESS:
      case GDK_3BUTTON_PRESS:
        // GDK adds these after a quick second or third press, which the filters have just
        // been offered: the page gets them only when it got that press.
        return self->pressTaken_ ? TRUE : FALSE;
      case GDK_SCROLL: {
        auto* e = reinterpret_cast<GdkEventScroll*>(event);
        // One notch is plus or minus 120, with up positive; a smooth scroll scales delta_y, so 0.5
        // downward gives -60.
        int delta = e->direction == GDK_SCROLL_UP ? 120 : e->direction == GDK_SCROLL_DOWN ? -120 : 0;
        if (e->direction == GDK_SCROLL_SMOOTH) delta = static_cast<int>(-e->delta_y * 120);
        msg.message = WM_MOUSEWHEEL;
        msg.wParam =
            MAKEWPARAM(static_cast<WORD>(KeysOf(e->state)), static_cast<WORD>(static_cast<SHORT>(delta)));
        // WM_MOUSEWHEEL carries screen coordinates, so the root position is used here.
        msg.lParam = MAKELPARAM(static_cast<WORD>(msg.pt.x), static_cast<WORD>(msg.pt.y));
        break;
      }
      case GDK_KEY_PRESS:
      case GDK_KEY_RELEASE: {
        auto* e = reinterpret_cast<GdkEventKey*>(event);
        bool down = event->type == GDK_KEY_PRESS;
        bool alt = e->state & GDK_MOD1_MASK;
        msg.message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        msg.wParam = static_cast<WPARAM>(VirtualKeyOf(e->keyval));
        // The repeat count is 1, and a release also sets the previous-state and transition bits.
        msg.lParam = down ? 1 : static_cast<LPARAM>(0xC0000001);
        // A key with no virtual-key code goes straight to the page without being offered to the
        // filters.
        if (!msg.wParam) return FALSE;
        // WebKit hands a key the page left alone back to GTK, which brings it here again,
        // later than keys that came after it. It answers keys in order: those sent before
        // this one were the page's.
        KeySeen seen{e->time, e->keyval, event->type};
        // A match means WebKit handed this key back unhandled. That entry and every older one are
        // dropped, because those keys were answered earlier; for example, with a, b and c sent, c
        // coming back empties the deque.
        auto back = std::find(self->sentKeys_.begin(), self->sentKeys_.end(), seen);
        if (back != self->sentKeys_.end()) {
          self->sentKeys_.erase(self->sentKeys_.begin(), back + 1);
          // A returned key press runs as undo or redo when EditingKeyOf maps it to one.
          if (down) self->RunEditingKey(EditingKeyOf(e->keyval, e->state));
          return FALSE;
        }
        // A filter that takes the key stops it before the page; otherwise the key is remembered so
        // that its return can be recognised.
        if (core::OfferToMessageFilters(&msg)) return TRUE;
        self->sentKeys_.push_back(seen);
        if (self->sentKeys_.size() > kSentKeysKept) self->sentKeys_.pop_front();
        return FALSE;
      }
      default:
        return FALSE;
    }
    if (!msg.message) return FALSE;
    (void)widget;
    const HWND hwnd = self->hwnd_;
    const bool taken = core::OfferToMessageFilters(&msg);
    // A filter may have closed the view's window.
    auto it = Views().find(hwnd);
    // pressTaken_ is updated only for button presses, and only when this view still exists after
    // the filters ran.
    if (event->type == GDK_BUTTON_PRESS && it != Views().end() && it->second == self)
      self->pressTaken_ = taken;
    return taken ? TRUE : FALSE;
  }

  void RunEditingKey(EditingKey key) {
    // Only Undo and Redo run a command; any other key does nothing.
    if (key == EditingKey::Undo) webkit_web_view_execute_editing_command(Web(), WEBKIT_EDITING_COMMAND_UNDO);
    if (key == EditingKey::Redo) webkit_web_view_execute_editing_command(Web(), WEBKIT_EDITING_COMMAND_REDO);
  }

  void SetExternal(bool enabled) {
    if (enabled == external_) return;
    external_ = enabled;
    // Removing every script is enough because kExternalScript is the only script added to this
    // content manager; the change applies to documents that start loading afterwards.
    webkit_user_content_manager_remove_all_scripts(content_);
    if (!enabled) return;
    WebKitUserScript* script =
        webkit_user_script_new(kExternalScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
  }

  // A key event is identified by its time, keyval and press/release type, so the same event coming
  // back from WebKit compares equal.
  struct KeySeen {
    guint32 time = 0;
    guint keyval = 0;
    GdkEventType type = GDK_NOTHING;
    bool operator==(const KeySeen&) const = default;
  };

  HWND hwnd_;
  core::WebEngineHost& host_;
  // Keys on their way through WebKit, oldest first; the page keeps most typed keys, so only
  // the latest are kept.
  static constexpr size_t kSentKeysKept = 64;
  std::deque<KeySeen> sentKeys_;
  WebKitUserContentManager* content_ = nullptr;
  GtkWidget* view_ = nullptr;
  bool hasDocument_ = false;
  bool loading_ = false;
  bool failed_ = false;
  bool external_ = false;
  bool noScrollbars_ = false;
  // Set while the page waits in OnCreate or in a script dialog; the dialog case is cleared by an
  // idle callback.
  bool blocked_ = false;
  bool pressTaken_ = false;  // a filter consumed the last button press
};

}  // namespace

std::unique_ptr<core::WebEngine> CreateWebView(core::Window& w, core::WebEngineHost& host) {
  return std::make_unique<WebView>(w, host);
}

void PlaceWebView(core::Window& w) {
  // A window without a view is ignored.
  auto it = Views().find(w.handle);
  if (it != Views().end()) it->second->Place(w);
}

bool InEmbeddedView(GtkWidget* widget) {
  // True when the widget or any of its ancestors is a WebKit view.
  for (GtkWidget* cur = widget; cur; cur = gtk_widget_get_parent(cur))
    if (WEBKIT_IS_WEB_VIEW(cur)) return true;
  return false;
}

}  // namespace glider::gtk
