"""A small StatusNotifierWatcher and host for the tests, over GDBus (run with /usr/bin/python3,
which has python3-gi). It owns org.kde.StatusNotifierWatcher on the session bus and prints
one JSON line per event to stdout:

  {"event": "ready"}
  {"event": "registered", "service": ..., "path": ..., "properties": {...}}
      properties: Id, Category, Status, Title, Menu (null when absent), ToolTip (its title),
      IconPixmap as [[width, height, byte count, [A, R, G, B] of the middle pixel], ...]
  {"event": "gone", "service": ...}           the item's bus name lost its owner
  {"event": "called", "method": ..., "error": null or text}

Commands on stdin, one a line, go to the last registered item: "Activate X Y", "ContextMenu X Y".
"""

import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
XML = """
<node><interface name='org.kde.StatusNotifierWatcher'>
  <method name='RegisterStatusNotifierItem'><arg name='service' type='s' direction='in'/></method>
  <method name='RegisterStatusNotifierHost'><arg name='service' type='s' direction='in'/></method>
  <property name='RegisteredStatusNotifierItems' type='as' access='read'/>
  <property name='IsStatusNotifierHostRegistered' type='b' access='read'/>
  <property name='ProtocolVersion' type='i' access='read'/>
  <signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>
  <signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>
  <signal name='StatusNotifierHostRegistered'/>
</interface></node>
"""


def middle(width, height, data):
    i = ((height // 2) * width + width // 2) * 4
    return list(data[i:i + 4])


def say(**event):
    print(json.dumps(event), flush=True)


class Watcher:
    def __init__(self, bus):
        self.bus = bus
        self.items = []  # (bus name, path), last registered last
        node = Gio.DBusNodeInfo.new_for_xml(XML)
        bus.register_object("/StatusNotifierWatcher", node.interfaces[0], self.on_call, self.on_property, None)

    def on_property(self, bus, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", ["%s%s" % item for item in self.items])
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    def on_call(self, bus, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierHost":
            invocation.return_value(None)
            return
        (service,) = params.unpack()
        name, item_path = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
        invocation.return_value(None)
        self.items.append((name, item_path))
        bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
                        GLib.Variant("(s)", (name + item_path,)))
        Gio.bus_watch_name_on_connection(bus, name, Gio.BusNameWatcherFlags.NONE, None,
                                         lambda *_: say(event="gone", service=name))
        bus.call(name, item_path, "org.freedesktop.DBus.Properties", "GetAll", GLib.Variant("(s)", (ITEM,)),
                 GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 5000, None, self.on_properties, name + item_path)

    def on_properties(self, bus, result, service):
        try:
            (props,) = bus.call_finish(result).unpack()
        except GLib.Error as e:
            say(event="registered", service=service, error=e.message)
            return
        tooltip = props.get("ToolTip")
        say(event="registered", service=service, properties={
            "Id": props.get("Id"),
            "Category": props.get("Category"),
            "Status": props.get("Status"),
            "Title": props.get("Title"),
            "Menu": props.get("Menu"),
            "ToolTip": tooltip[2] if tooltip else None,
            "IconPixmap": [[w, h, len(data), middle(w, h, data)] for w, h, data in props.get("IconPixmap", [])],
        })

    def command(self, line):
        words = line.split()
        if len(words) != 3 or not self.items:
            say(event="called", method=line.strip(), error="no item or bad command")
            return
        method, x, y = words[0], int(words[1]), int(words[2])
        name, path = self.items[-1]

        def done(bus, result, _):
            try:
                bus.call_finish(result)
                say(event="called", method=method, error=None)
            except GLib.Error as e:
                say(event="called", method=method, error=e.message)

        self.bus.call(name, path, ITEM, method, GLib.Variant("(ii)", (x, y)), None, Gio.DBusCallFlags.NONE, 5000,
                      None, done, None)


def main():
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    watcher = Watcher(bus)

    def acquired(*_):
        say(event="ready")

    def lost(*_):
        say(event="lost")
        loop.quit()

    Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.NONE, acquired, lost)

    def on_stdin(channel, condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        watcher.command(line)
        return True

    channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(channel, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP, on_stdin)
    loop.run()


if __name__ == "__main__":
    main()
