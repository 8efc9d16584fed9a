"""The platform's web pages, written to the client's page contract. Plain HTML, small inline script."""

import html
import json

SERVERS = (("S1", "一区 晨曦"), ("S2", "二区 暮色"), ("S3", "三区 星河"))
SOCIAL_NAMES = {"qq": "QQ", "weibo": "微博", "wechat": "微信"}
GAME_TITLE = "荆棘岭·游戏中 "

STYLE = """
body { font-family: sans-serif; margin: 0; padding: 12px; background: #1d2a22; color: #e8e2c8; }
h1 { font-size: 20px; margin: 0 0 10px; }
label { display: block; margin: 6px 0; }
button, a.button { font-size: 14px; padding: 4px 12px; margin: 4px 4px 4px 0; color: #1d2a22;
  background: #e8c860; border: 1px solid #8a7020; text-decoration: none; display: inline-block; }
#calls { font-size: 12px; color: #a8c8a0; margin-top: 8px; white-space: pre-wrap; }
"""

# Shared by every page: a page function or bridge call is recorded by a GET of /record,
# and `done` runs once that request has finished (or failed), never before. "seq" numbers
# the records in the order the page made them (requests may arrive in another order).
RECORD_JS = r"""
var gliderSeq = 0;
function gliderRecord(fn, args, done) {
  var q = "fn=" + encodeURIComponent(fn) + "&n=" + args.length + "&seq=" + (++gliderSeq);
  var names = ["a", "b", "c", "d"];
  for (var i = 0; i < args.length && i < names.length; i++) {
    q += "&" + names[i] + "=" + encodeURIComponent(String(args[i]));
  }
  var line = document.getElementById("calls");
  if (line) line.textContent = fn + "(" + args.join(", ") + ")\n" + line.textContent;
  var x = new XMLHttpRequest();
  x.open("GET", "/record?" + q, true);
  x.timeout = 3000;
  if (done) x.onloadend = done;
  x.send();
}
function gameUrl(server, name) {
  return "/game/play.php?wd_entergame=1&wd_server=" + encodeURIComponent(server) +
         "&wd_username=" + encodeURIComponent(name);
}
"""


def _e(text):
    return html.escape(text, quote=True)


def _data(values):
    """Values for a page's script, safe inside a <script> element."""
    return json.dumps(values, ensure_ascii=False).replace("</", "<\\/")


def page(title, body, script=""):
    return (
        '<!DOCTYPE html>\n<html lang="zh-CN"><head><meta charset="utf-8">'
        "<title>%s</title><style>%s</style></head>\n<body>\n%s\n<div id=\"calls\"></div>\n"
        "<script>%s%s</script>\n</body></html>\n" % (_e(title), STYLE, body, RECORD_JS, script)
    )


def login_page(params, session, autoplay=""):
    account, server = session if session else (autoplay, "S1")
    options = "".join(
        '<option value="%s"%s>%s</option>' % (sid, " selected" if sid == server else "", _e(name))
        for sid, name in SERVERS
    )
    welcome = '<p id="welcome">欢迎回来，%s</p>' % _e(account) if session else ""
    body = """<h1>荆棘岭 Thornmere</h1>%s
<form id="login-form" action="/login" method="post">
<label>账号 <input id="account" name="account" value="%s"></label>
<label>密码 <input id="password" name="password" type="password"></label>
<label>服务器 <select id="server" name="server">%s</select></label>
<button id="login" type="submit">登录游戏</button>
</form>
<p id="status"></p>
<p>其他方式登录：
<button id="qq-login" type="button" onclick="openSocial('qq')">QQ登录</button>
<a id="weibo-login" class="button" target="_blank"
 href="/thirdlogin/start.php?wd_thirdlogin=1&amp;otype=weibo&amp;server_id=%s">微博登录</a>
<button id="wechat-login" type="button" onclick="openSocial('wechat')">微信登录</button></p>
<p><a id="download-client" href="/Vemo/velk/official/Vemovelk.exe">下载微端</a>
<a id="mail-service" href="mailto:service@thornmere.example">邮件联系客服</a></p>
<p id="client-info">客户端版本 %s，第 %s 次运行</p>""" % (
        welcome,
        _e(account),
        options,
        _e(server),
        _e(params.get("version", "?")),
        _e(params.get("runcount", "?")),
    )
    script = r"""
function $(id) { return document.getElementById(id); }
function socialUrl(otype) {
  return "/thirdlogin/start.php?wd_thirdlogin=1&otype=" + otype +
         "&server_id=" + encodeURIComponent($("server").value);
}
function openSocial(otype) { window.open(socialUrl(otype), "_blank"); }
$("server").onchange = function () { $("weibo-login").href = socialUrl("weibo"); };
$("login-form").onsubmit = function (e) {
  e.preventDefault();
  var account = $("account").value, server = $("server").value;
  if (!account) { $("status").textContent = "请输入账号"; return; }
  var x = new XMLHttpRequest();
  x.open("POST", "/login", true);
  x.setRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  x.setRequestHeader("X-Requested-With", "XMLHttpRequest");
  x.onload = function () { location.href = gameUrl(server, account); };
  x.onerror = function () { $("status").textContent = "网络异常，请重试"; };
  x.send("account=" + encodeURIComponent(account) + "&server=" + encodeURIComponent(server));
};
function WebSuperCall(code, text) {
  gliderRecord("WebSuperCall", [code, text], function () {
    var info = {};
    try { info = JSON.parse(text) || {}; } catch (e) {}
    location.href = info.gameurl || gameUrl($("server").value, info.loginaccount || $("account").value);
  });
}
"""
    if autoplay:
        # Playing by itself: logs in as soon as the simulator lets the next round start.
        script += r"""
function play() {
  fetch("/_autoplay").then(function (r) { return r.text(); }).then(function (t) {
    if (t.trim() == "go") $("login-form").requestSubmit(); else setTimeout(play, 300);
  }, function () { setTimeout(play, 300); });
}
window.addEventListener("load", play);
"""
    return page("荆棘岭 - 登录", body, script)


def game_page(params, autoplay=False):
    server = params.get("wd_server", "")
    body = """<h1>荆棘岭 Thornmere</h1>
<p id="player">玩家 %s，服务器 %s</p>
<div id="stage" style="height: 300px; background: #2c4030;" oncontextmenu="return false">游戏画面</div>
<label>聊天 <input id="chat"></label>
<p><a id="return-login" class="button" href="/game/return.php?wd_returnlogin=1">返回登录</a></p>
<a id="notice" class="button" href="/game/notice.php"
 style="position: fixed; right: 12px; top: 12px; width: 120px; height: 30px;">游戏公告</a>""" % (
        _e(params.get("wd_username", "")),
        _e(server),
    )
    script = r"""
function jjssyyllDown(x, y) { gliderRecord("jjssyyllDown", Array.prototype.slice.call(arguments)); }
function jjssyyllUp(x, y) { gliderRecord("jjssyyllUp", Array.prototype.slice.call(arguments)); }
window["7A0E52B9C61F03E8A4D7B250C9E1"] = function (a, b) {
  gliderRecord("7A0E52B9C61F03E8A4D7B250C9E1", Array.prototype.slice.call(arguments));
};
// The game's own mouse handling sees the buttons the client lets through.
["mousedown", "mouseup", "contextmenu"].forEach(function (type) {
  document.addEventListener(type, function (e) { gliderRecord(type, [e.button]); });
});
// Tells the platform the game has loaded (its functions are defined by then).
window.addEventListener("load", function () {
  var x = new XMLHttpRequest();
  x.open("GET", "/game/ready.php", true);
  // Playing by itself, the game goes back to the login page once it has loaded.
  x.onloadend = function () { if (AUTOPLAY) location.href = document.getElementById("return-login").href; };
  x.send();
});
"""
    script = "var AUTOPLAY = %s;\n" % ("true" if autoplay else "false") + script
    return page(GAME_TITLE + server, body, script)


def notice_page():
    return page("荆棘岭 - 游戏公告", "<h1>游戏公告</h1><p>今晚 22:00 维护一小时</p>")


# Probe pages: one behaviour of the browser each, for the end-to-end tests.
def slow_image_page():
    """Its functions are defined at once; its load ends only when the image comes (never)."""
    body = '<h1>slow image</h1><img id="slow" src="/probe/slow.gif" width="16" height="16">'
    script = r"""
function jjssyyllDown(x, y) { gliderRecord("jjssyyllDown", Array.prototype.slice.call(arguments)); }
function WebSuperCall(code, text) { gliderRecord("WebSuperCall", [code, text]); }
"""
    return page("slow image", body, script)


def open_then_navigate_page():
    """A script that asks for a new window, then navigates the page itself."""
    script = r"""
window.open("/probe/popup.php?from=script", "_blank");
location.href = "/probe/landed.php";
"""
    return page("open then navigate", "<h1>open then navigate</h1>", script)


def landed_page():
    return page("landed", "<h1>landed</h1>")


def keys_page():
    """Two text fields: `#plain` leaves its keys to the browser, `#own` takes Ctrl+Z itself
    (recorded as OwnUndo). Enter records the field's value (Field)."""
    body = """<input id="plain" style="position: absolute; left: 20px; top: 20px; width: 200px">
<input id="own" style="position: absolute; left: 20px; top: 60px; width: 200px">"""
    script = r"""
function watch(field, ownUndo) {
  field.addEventListener("keydown", function (e) {
    if (e.key == "Enter") gliderRecord("Field", [field.id, field.value]);
    if (ownUndo && e.ctrlKey && e.key.toLowerCase() == "z") {
      e.preventDefault();
      gliderRecord("OwnUndo", [field.value]);
    }
  });
}
watch(document.getElementById("plain"), false);
watch(document.getElementById("own"), true);
"""
    return page("keys", body, script)


def bridge_names_page():
    """Records what window.external shows of its method's name in two spellings, then calls it."""
    script = r"""
var ext = window.external;
gliderRecord("BridgeNames", [typeof ext.DoSuperCall, typeof ext.dosupercall, "DoSuperCall" in ext,
                              "dosupercall" in ext], function () { ext.DoSuperCall(101, "{}"); });
"""
    return page("bridge names", "<h1>bridge names</h1>", script)


def return_page():
    return page("荆棘岭 - 返回登录", "<p>正在返回登录……</p>")


def social_page(params):
    otype, server = params.get("otype", ""), params.get("server_id", "")
    name = SOCIAL_NAMES.get(otype, otype)
    body = """<h1>%s账号登录</h1>
<label>账号 <input id="account" value="%s"></label>
<button id="confirm" type="button">确认登录</button>""" % (
        _e(name),
        _e(otype + "_user01"),
    )
    script = "var PAGE = %s;\n" % _data({"otype": otype, "server": server}) + r"""
document.getElementById("confirm").onclick = function () {
  var account = document.getElementById("account").value;
  var text = JSON.stringify({
    thirdlogin: "tl-" + PAGE.otype + "-" + PAGE.server,
    loginaccount: account,
    gameurl: location.origin + gameUrl(PAGE.server, account)
  });
  gliderRecord("DoSuperCall", [101, text], function () {
    try {
      window.external.DoSuperCall(101, text);
    } catch (e) {
      gliderRecord("DoSuperCallFailed", [String(e)]);
    }
  });
};
"""
    return page(name + "账号登录", body, script)


def pay_page(params):
    body = '<h1>充值中心</h1><p id="order">游戏 %s，服务器 %s，账号 %s</p>' % (
        _e(params.get("gamename", "")),
        _e(params.get("gameserver", "")),
        _e(params.get("username", "")),
    )
    return page("荆棘岭 - 充值中心", body)


def service_page():
    return page("荆棘岭 - 客服中心", "<h1>客服中心</h1><p>客服在线时间 9:00-22:00</p>")


def site_page():
    return page("荆棘岭 - 官方网站", "<h1>荆棘岭官方网站</h1><p>最新活动与公告</p>")


def index_page(paths):
    links = "".join('<li><a href="%s">%s</a></li>' % (_e(p), _e(p)) for p in paths)
    return page("平台模拟器", "<h1>平台模拟器</h1><ul>%s</ul>" % links)


def not_found_page(path):
    return page("404", "<h1>404</h1><p>%s 不存在</p>" % _e(path))
