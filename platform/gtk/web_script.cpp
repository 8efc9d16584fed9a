/*
 * Builds JavaScript and HTML text from native values, and reads the page's script messages back
 * into native values. JsString escapes quotes, backslashes and control or line-separator
 * characters into a double-quoted literal, and JsArguments uses it for the string members of an
 * argument list. PostingPage writes each form field as a hidden input, escaped with HtmlAttribute,
 * inside a page whose script submits the form as it loads. ReadExternalCall takes apart a {name,
 * args} object posted by the page and converts each argument with ValueOf.
 */
#include "platform/gtk/web_script.h"

#include <cmath>
#include <cstdio>

#include "platform/core/text/utf.h"

namespace glider::gtk {

namespace {

// Escapes the five characters that could end or break a quoted attribute; for example a"b becomes
// a&quot;b. It works byte by byte, so UTF-8 sequences (bytes of 0x80 and up) pass through
// unchanged.
std::string HtmlAttribute(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Checks number, boolean, null and string in that order; anything else (undefined, objects,
// arrays) becomes a default-constructed ScriptValue.
core::ScriptValue ValueOf(JSCValue* v) {
  if (jsc_value_is_number(v)) return core::ScriptValue::Number(jsc_value_to_double(v));
  if (jsc_value_is_boolean(v)) return core::ScriptValue::Bool(jsc_value_to_boolean(v));
  if (jsc_value_is_null(v)) return core::ScriptValue{core::ScriptValue::Kind::Null, 0, false, {}};
  if (jsc_value_is_string(v)) {
    // jsc_value_to_string returns a new string, which is freed once it has been converted; a null
    // result counts as empty.
    char* s = jsc_value_to_string(v);
    core::ScriptValue out = core::ScriptValue::String(core::Utf8ToWide(s ? s : ""));
    g_free(s);
    return out;
  }
  return core::ScriptValue{};
}

}  // namespace

std::string JsString(const std::wstring& text) {
  std::string out = "\"";
  for (wchar_t c : text) {
    if (c == L'"' || c == L'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x2028 || c == 0x2029 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    } else {
      out += core::WideToUtf8(std::wstring_view(&c, 1));
    }
  }
  return out + "\"";
}

std::string JsArguments(const std::vector<core::ScriptValue>& args) {
  std::string out;
  for (const core::ScriptValue& a : args) {
    if (!out.empty()) out += ", ";
    switch (a.kind) {
      case core::ScriptValue::Kind::Number: {
        // printf would write nan or inf, which JavaScript does not parse, so these values are
        // written as the JavaScript globals instead.
        if (std::isnan(a.number)) {
          out += "NaN";
        } else if (std::isinf(a.number)) {
          out += a.number < 0 ? "-Infinity" : "Infinity";
        } else {
          char buf[40];
          // 17 significant digits are enough for any double to parse back to the same value; for
          // example 0.1 is written as 0.10000000000000001.
          std::snprintf(buf, sizeof buf, "%.17g", a.number);
          out += buf;
        }
        break;
      }
      case core::ScriptValue::Kind::String:
        out += JsString(a.text);
        break;
      case core::ScriptValue::Kind::Bool:
        out += a.flag ? "true" : "false";
        break;
      case core::ScriptValue::Kind::Null:
        out += "null";
        break;
      case core::ScriptValue::Kind::Undefined:
        out += "undefined";
        break;
    }
  }
  return out;
}

std::string PostingPage(const std::string& url, const std::vector<core::FormField>& fields) {
  std::string inputs;
  for (const core::FormField& f : fields)
    inputs += "<input type=\"hidden\" name=\"" + HtmlAttribute(f.name) + "\" value=\"" +
              HtmlAttribute(f.value) + "\">";
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><form method=\"post\" action=\"" +
         HtmlAttribute(url) + "\">" + inputs +
         "</form><script>document.forms[0].submit();</script></body></html>";
}

// On success, args is cleared and refilled and method is set; when the message is not an object
// with a string name and an array args, it returns false.
bool ReadExternalCall(JSCValue* message, std::wstring& method, std::vector<core::ScriptValue>& args) {
  if (!message || !jsc_value_is_object(message)) return false;
  JSCValue* name = jsc_value_object_get_property(message, "name");
  JSCValue* list = jsc_value_object_get_property(message, "args");
  bool ok = name && jsc_value_is_string(name) && list && jsc_value_is_array(list);
  if (ok) {
    char* n = jsc_value_to_string(name);
    method = core::Utf8ToWide(n ? n : "");
    g_free(n);
    JSCValue* length = jsc_value_object_get_property(list, "length");
    // A missing length property gives zero arguments, and a missing element gives a default
    // ScriptValue.
    int count = length ? jsc_value_to_int32(length) : 0;
    if (length) g_object_unref(length);
    args.clear();
    for (int i = 0; i < count; ++i) {
      JSCValue* item = jsc_value_object_get_property_at_index(list, static_cast<guint>(i));
      args.push_back(item ? ValueOf(item) : core::ScriptValue{});
      if (item) g_object_unref(item);
    }
  }
  // Each property getter returned a reference, and those references are released on both the
  // success and the failure path.
  if (name) g_object_unref(name);
  if (list) g_object_unref(list);
  return ok;
}

}  // namespace glider::gtk
