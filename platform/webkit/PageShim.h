#pragma once
// The script that gives a fresh JavaScript context its page objects (see JavaScriptContext).
// It is compiled once per process and each context runs the compiled form, which keeps nothing
// from the compiling context: the script must build everything it shares by running.

namespace platform {

inline constexpr const char* pageShimScript = R"JS(
(function (global) {
  function listenerTarget() {
    var listeners = {};
    return {
      addEventListener: function (type, fn) {
        if (typeof fn !== 'function') return;
        (listeners[type] = listeners[type] || []).push(fn);
      },
      removeEventListener: function (type, fn) {
        var list = listeners[type] || [];
        for (var i = 0; i < list.length; i++) if (list[i] === fn) { list.splice(i, 1); return; }
      },
      __listeners: function (type) { return (listeners[type] || []).slice(); }
    };
  }
  var win = listenerTarget();
  global.addEventListener = win.addEventListener;
  global.removeEventListener = win.removeEventListener;
  var doc = listenerTarget();
  doc.title = '';
  doc.readyState = 'complete';
  doc.getElementById = function () { return null; };
  doc.querySelector = function () { return null; };
  doc.querySelectorAll = function () { return []; };
  global.window = global;
  global.self = global;
  global.document = doc;
  global.location = { href: '' };
  var noop = function () {};
  global.console = { log: noop, info: noop, warn: noop, error: noop, debug: noop };
  var nextTimer = 1;
  global.setTimeout = function () { return nextTimer++; };
  global.setInterval = global.setTimeout;
  global.clearTimeout = noop;
  global.clearInterval = noop;
  Object.defineProperty(global, '__velmoraDispatch', {
    enumerable: false,
    value: function (type, key) {
      var ran = 0;
      var event = { type: type, key: key, defaultPrevented: false,
                    preventDefault: function () { this.defaultPrevented = true; },
                    stopPropagation: noop };
      var targets = [doc, win];
      var owners = [doc, global];
      for (var t = 0; t < targets.length; t++) {
        var list = targets[t].__listeners(type);
        var handler = owners[t]['on' + type];
        if (typeof handler === 'function') list.push(handler);
        for (var i = 0; i < list.length; i++) {
          ran++;
          try { list[i].call(owners[t], event); } catch (e) {}
        }
      }
      return ran;
    }
  });
})(this);
)JS";

} // namespace platform
