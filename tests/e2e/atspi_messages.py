"""Raw D-Bus messages to the game's accessibility objects, past libatspi, which only sends well-formed calls:
every member of every interface an object's introspection lists, given no arguments, fewer, more and other
types than its signature; Properties.Get, Set and GetAll of each interface; EditableText and Value calls out
of their text's and value's range. Each must be answered, and a malformed one refused with a D-Bus error.
Beside them the registry's news forged by an ordinary client, and the registry killed and started again."""

import os
import re
import signal
import subprocess
import time

from gi.repository import Gio, GLib

from atspi_game import Failure, wait_until

INT_MAX = 2**31 - 1
INT_MIN = -(2**31)
ATSPI = "org.a11y.atspi."
PROPERTIES = "org.freedesktop.DBus.Properties"
REGISTRY = "org.a11y.atspi.Registry"
# The refusals a well-behaved service gives for a call it cannot take.
REFUSALS = {
    "org.freedesktop.DBus.Error.InvalidArgs",
    "org.freedesktop.DBus.Error.UnknownMethod",
    "org.freedesktop.DBus.Error.UnknownInterface",
    "org.freedesktop.DBus.Error.UnknownObject",
    "org.freedesktop.DBus.Error.UnknownProperty",
    "org.freedesktop.DBus.Error.PropertyReadOnly",
}
# A value of each type, and another type to give in its place.
SAMPLE = {"i": 0, "u": 0, "s": "", "d": 0.0, "b": False, "n": 0, "x": 0}
OTHER = {"i": "s", "u": "i", "s": "i", "d": "s", "b": "i", "n": "s", "x": "s"}
# Calls in flight at once: the bus answers them in order, and a run of 50,000 must not wait on each.
IN_FLIGHT = 64


def accessibility_bus():
    """The accessibility bus's address, as the root window has it."""
    out = subprocess.run(["xprop", "-root", "AT_SPI_BUS"], check=True, capture_output=True, text=True).stdout
    return out.split("=", 1)[1].strip().strip('"')


def variant(signature, values):
    return GLib.Variant(f"({signature})", tuple(values)) if signature else None


class Messenger:
    """A client of its own on the accessibility bus, sending calls many at a time."""

    def __init__(self):
        self.address = accessibility_bus()
        self.bus = Gio.DBusConnection.new_for_address_sync(
            self.address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.calls = 0
        self.seconds = 0.0

    def send(self, name, calls):
        """Sends (label, path, interface, member, signature, values, must_refuse) to `name`; the first call
        that was not answered, or answered against its kind, fails, naming it."""
        started = time.monotonic()
        results = {}
        context = GLib.MainContext.default()

        def done(connection, result, index):
            try:
                results[index] = ("reply", connection.call_finish(result))
            except GLib.Error as error:
                results[index] = ("error", Gio.DBusError.get_remote_error(error) or str(error), error.message)

        sent = 0
        while len(results) < len(calls):
            while sent < len(calls) and sent - len(results) < IN_FLIGHT:
                _, path, interface, member, signature, values, _ = calls[sent]
                # Ten seconds: a game that holds its one thread on a call is what the run looks for.
                self.bus.call(name, path, interface, member, variant(signature, values), None,
                              Gio.DBusCallFlags.NO_AUTO_START, 10000, None, done, sent)
                sent += 1
            context.iteration(True)
        self.calls += len(calls)
        self.seconds += time.monotonic() - started
        for index, call in enumerate(calls):
            label, must_refuse = call[0], call[6]
            kind, *answer = results[index]
            if kind == "error" and answer[0] not in REFUSALS:
                raise Failure(f"{label}: no answer: {answer[0]}: {answer[1]}")
            if must_refuse and kind != "error":
                raise Failure(f"{label}: taken as if it were well-formed: {answer[0]}")
        return [results[index] for index in range(len(calls))]

    def call(self, name, path, interface, member, signature="", values=()):
        return self.bus.call_sync(name, path, interface, member, variant(signature, values), None,
                                  Gio.DBusCallFlags.NONE, 10000, None)


def malformed(signature):
    """The signatures a client may wrongly send instead of `signature`: none, fewer, more, other types."""
    wrong = []
    if signature:
        wrong.append(("none", ""))
    if len(signature) > 1:
        wrong.append(("fewer", signature[:-1]))
    wrong.append(("more", signature + "i"))
    wrong.append(("other types", "".join(OTHER[t] for t in signature) if signature else "s"))
    return wrong


def introspection(messenger, name, path):
    xml = messenger.call(name, path, "org.freedesktop.DBus.Introspectable", "Introspect").unpack()[0]
    return Gio.DBusNodeInfo.new_for_xml(xml)


def object_calls(messenger, name, path, where):
    """Every hostile call of one object, from its own introspection."""
    calls = []
    node = introspection(messenger, name, path)
    interfaces = [i for i in node.interfaces if i.name.startswith(ATSPI)]
    if not interfaces:
        raise Failure(f"{where}: its introspection lists no AT-SPI interface")
    for interface in interfaces:
        for method in interface.methods:
            signature = "".join(arg.signature for arg in method.in_args)
            if any(t not in SAMPLE for t in signature):
                continue
            for kind, wrong in malformed(signature):
                label = f"{where}: {interface.name}.{method.name} ({kind}: \"{wrong}\" for \"{signature}\")"
                calls.append((label, path, interface.name, method.name, wrong, [SAMPLE[t] for t in wrong], True))
        label = f"{where}: GetAll({interface.name})"
        calls.append((label, path, PROPERTIES, "GetAll", "s", [interface.name], False))
        for prop in interface.properties:
            calls.append((f"{where}: Get({interface.name}, {prop.name})", path, PROPERTIES, "Get", "ss",
                          [interface.name, prop.name], False))
            calls.append((f"{where}: Get({interface.name}) of one argument", path, PROPERTIES, "Get", "s",
                          [interface.name], True))
            calls.append((f"{where}: Set({interface.name}, {prop.name}) of a string", path, PROPERTIES, "Set", "ssv",
                          [interface.name, prop.name, GLib.Variant("s", "x")], True))
    for signature in ("", "i", "ss"):
        calls.append((f"{where}: GetAll with \"{signature}\"", path, PROPERTIES, "GetAll", signature,
                      [SAMPLE.get(t, "") for t in signature] if signature != "ss" else [ATSPI + "Accessible", "x"],
                      True))
    calls.append((f"{where}: Set of nothing", path, PROPERTIES, "Set", "", [], True))
    calls.append((f"{where}: GetAll of an interface it lacks", path, PROPERTIES, "GetAll", "s",
                  ["org.a11y.atspi.Nothing"], True))
    names = {i.name for i in interfaces}
    without_properties = {i.name for i in interfaces if not i.properties}
    if ATSPI + "EditableText" in names:
        editable = ATSPI + "EditableText"
        for member, signature, values in (
                ("InsertText", "isi", [INT_MAX, "x", 1]),
                ("InsertText", "isi", [-1, "x", 1]),
                ("InsertText", "isi", [0, "x", INT_MAX]),
                ("DeleteText", "ii", [0, INT_MAX]),
                ("DeleteText", "ii", [INT_MIN, -1]),
                ("CutText", "ii", [INT_MAX, INT_MAX]),
                ("CopyText", "ii", [0, INT_MAX]),
                ("PasteText", "i", [INT_MAX])):
            label = f"{where}: {member}({', '.join(map(repr, values))})"
            calls.append((label, path, editable, member, signature, values, True))
    if ATSPI + "Value" in names:
        for value in (float("nan"), 1e300, -1e300):
            calls.append((f"{where}: SetCurrentValue({value})", path, ATSPI + "Value", "SetCurrentValue", "d",
                          [value], True))
    return calls, names, without_properties


def probe_object(messenger, name, path, where):
    """The hostile calls, then the well-formed ones the run checks the answers of: GetAll of each
    interface a dictionary, the value set by the method as by the property."""
    calls, names, without_properties = object_calls(messenger, name, path, where)
    results = messenger.send(name, calls)
    for call, result in zip(calls, results):
        if call[3] == "GetAll" and not call[6] and result[0] != "reply":
            # Qt 6.11 lists Collection, which has no properties, on the application and refuses its GetAll as
            # an unknown interface: an answer all the same, with nothing in it to read.
            if call[5][0] in without_properties and result[1] == "org.freedesktop.DBus.Error.UnknownInterface":
                continue
            raise Failure(f"{call[0]}: refused: {result[1]}")
    if ATSPI + "Value" in names:
        current = messenger.call(name, path, PROPERTIES, "Get", "ss", [ATSPI + "Value", "CurrentValue"]).unpack()[0]
        messenger.send(name, [(f"{where}: SetCurrentValue({current})", path, ATSPI + "Value", "SetCurrentValue",
                               "d", [current], False)])


def introspect_with_tools(messenger, name, path, where):
    """busctl and gdbus, the stock tools, introspect the object; both read every property with GetAll."""
    for tool in (["busctl", f"--address={messenger.address}", "introspect", name, path],
                 ["gdbus", "introspect", "--address", messenger.address, "--dest", name, "--object-path", path]):
        run = subprocess.run(tool, capture_output=True, text=True, timeout=30, check=False)
        if run.returncode != 0 or "org.a11y.atspi.Accessible" not in run.stdout:
            raise Failure(f"{where}: {tool[0]} introspect failed ({run.returncode}): {run.stderr.strip()}")


class RegistryMonitor:
    """dbus-monitor on the accessibility bus, counting the game's GetRegisteredEvents and watching its
    answers, which come to the game."""

    def __init__(self, messenger, folder, game):
        self.messenger = messenger
        self.log = os.path.join(folder, "registry-monitor")
        self.process = subprocess.Popen(
            ["dbus-monitor", "--address", messenger.address, "type='method_call',member='GetRegisteredEvents'",
             f"type='method_return',destination='{game}'", f"type='error',destination='{game}'"],
            stdout=open(self.log, "w", encoding="utf-8"), stderr=subprocess.STDOUT)
        wait_until("dbus-monitor to listen", 10, lambda: "NameLost" in self.text())

    def text(self):
        with open(self.log, encoding="utf-8", errors="replace") as log:
            return log.read()

    def questions_from(self, sender):
        """The count once the monitor has seen a question of the run's own, sent after the game answered."""
        own = self.messenger.bus.get_unique_name()
        self.messenger.call(REGISTRY, "/org/a11y/atspi/registry", REGISTRY, "GetRegisteredEvents")
        wait_until("dbus-monitor to see the run's own question", 10, lambda: f"sender={own} " in self.text())
        return sum(1 for line in self.text().splitlines()
                   if f"sender={sender} " in line and "member=GetRegisteredEvents" in line)

    def most_in_flight(self, sender):
        """The most questions of `sender` the registry had not yet answered at any one time."""
        waiting, most = set(), 0
        for line in self.text().splitlines():
            serial = re.search(r" serial=(\d+)", line)
            if f"sender={sender} " in line and "member=GetRegisteredEvents" in line and serial:
                waiting.add(serial[1])
                most = max(most, len(waiting))
            elif f"destination={sender} " in line and (answered := re.search(r" reply_serial=(\d+)", line)):
                waiting.discard(answered[1])
        return most

    def stop(self):
        self.process.terminate()
        self.process.wait()


def registry_news(messenger, name, folder, forged=2000, registered=50):
    """An ordinary client's forged registry news, in both forms at-spi2-core has sent, is not heard: the
    game asks the registry nothing for it. The registry's own news of a run of listeners is heard, and
    asked about one question at a time, not once for each. Counted by a monitor of the bus; the game's
    answer to a call sent after the news shows it has taken all of it."""
    monitor = RegistryMonitor(messenger, folder, name)
    try:
        before = monitor.questions_from(name)
        for index in range(forged):
            body = (GLib.Variant("(ss)", (":1.9999", "object:state-changed")) if index % 2 else
                    GLib.Variant("(ssas)", (":1.9999", "object:state-changed", [])))
            messenger.bus.emit_signal(None, "/org/a11y/atspi/registry", REGISTRY, "EventListenerRegistered", body)
        messenger.call(name, "/org/a11y/atspi/accessible/root", ATSPI + "Accessible", "GetRole")
        after_forged = monitor.questions_from(name)
        # Any question of the game's still on its way has gone out by the time it answers this one.
        messenger.call(name, "/org/a11y/atspi/accessible/root", ATSPI + "Accessible", "GetRole")
        messenger.send(REGISTRY, [(f"RegisterEvent {index}", "/org/a11y/atspi/registry", REGISTRY, "RegisterEvent",
                                   "s", ["object:state-changed:focused"], False) for index in range(registered)])
        messenger.call(name, "/org/a11y/atspi/accessible/root", ATSPI + "Accessible", "GetRole")
        after_registered = monitor.questions_from(name)
        in_flight = monitor.most_in_flight(name)
    finally:
        monitor.stop()
    # A question asked for news from before the flood may still be on its way; one for each signal is not.
    if after_forged - before > forged // 100:
        raise Failure(f"{forged} forged registry signals made the game ask the registry "
                      f"{after_forged - before} times")
    # How many questions a run of news takes depends on how the registry's answers and its news interleave,
    # which a busy machine changes; one question at a time, and fewer than the news, does not.
    if in_flight > 1:
        raise Failure(f"the game asked the registry {in_flight} questions at once")
    if after_registered - after_forged >= registered:
        raise Failure(f"{registered} listeners registered made the game ask the registry "
                      f"{after_registered - after_forged} times")
    print(f"atspi messages: {forged} forged registry signals made the game ask {after_forged - before} times, "
          f"{registered} listeners registered {after_registered - after_forged} times, one question at a time")


def registry_restart(messenger, name):
    """The registry killed, then started again by D-Bus for a client that asks for it, as a screen reader
    started later does: the game is among the desktop's applications again."""
    daemon = Gio.DBusProxy.new_sync(messenger.bus, Gio.DBusProxyFlags.NONE, None, "org.freedesktop.DBus",
                                    "/org/freedesktop/DBus", "org.freedesktop.DBus", None)
    pid = daemon.call_sync("GetConnectionUnixProcessID", GLib.Variant("(s)", (REGISTRY,)),
                           Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    os.kill(pid, signal.SIGTERM)
    wait_until("the registry to end", 10, lambda: not daemon.call_sync(
        "NameHasOwner", GLib.Variant("(s)", (REGISTRY,)), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0])

    def listed():
        # Each question starts the registry again if it is not running.
        apps = messenger.call(REGISTRY, "/org/a11y/atspi/accessible/root", ATSPI + "Accessible",
                              "GetChildren").unpack()[0]
        return any(bus == name for bus, _ in apps)
    started = time.monotonic()
    wait_until("the game among the restarted registry's applications", 10, listed)
    print(f"atspi messages: found again {time.monotonic() - started:.1f} s after the registry restarted")
