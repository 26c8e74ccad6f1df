/*
 * Turns the collector's summary into one self-contained HTML page. RenderPage joins three pieces
 * in a fixed order: a head with the styles and empty boxes, the figures as escaped JSON, and a
 * script that closes the JSON's element, parses its text and fills the boxes in the browser. The
 * head ends inside an open script element and the script text begins by closing it, so neither
 * piece is valid HTML without the other. All layout is done by the script; the C++ side only
 * escapes and joins.
 */
#include "Collector.h"

namespace pebblix::collector {

namespace {

// The figures go into the page as JSON inside a script element of type application/json: no
// character of them can close that element or start markup.
std::string EmbeddedJson(const nlohmann::json& j) {
    // An indent of -1 gives one compact line, and the false leaves non-ASCII text as UTF-8. The
    // replace handler matters because stored texts can hold broken UTF-8: the default handler
    // would throw on it, and one bad upload would then cost the whole page.
    const std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string out;
    // Only a starting size: each escaped character grows from one byte to six, and the string
    // grows by itself when there are many.
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<')
            out += "\\u003c";
        else if (c == '>')
            out += "\\u003e";
        else if (c == '&')
            out += "\\u0026";
        else
            out += c;
    }
    return out;
}

// The ids totals, legend, chart, days, errors and figures are looked up by the script, so a rename
// here needs the same rename there. The charset line has to stay, because the JSON that follows
// carries raw UTF-8. Nothing may be added after the last opening tag: the text of that element is
// parsed as JSON from its first character.
constexpr const char* kHead = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Pebblix collector</title>
<style>
  body { font-family: "Noto Sans", "DejaVu Sans", sans-serif; margin: 24px; color: #24324a; background: #f5f7fb; }
  h1 { font-size: 26px; margin: 0 0 4px; }
  h2 { font-size: 20px; margin: 28px 0 10px; }
  .totals { color: #5b6b85; margin-bottom: 12px; }
  .totals b { color: #24324a; }
  .card { background: #fff; border-radius: 10px; box-shadow: 0 1px 4px rgba(30, 50, 90, .15); padding: 14px 18px; }
  table { border-collapse: collapse; width: 100%; font-size: 14px; }
  th, td { text-align: left; padding: 6px 8px; border-bottom: 1px solid #e4e8f0; vertical-align: top; }
  th { color: #5b6b85; font-weight: 600; }
  td.num { text-align: right; font-variant-numeric: tabular-nums; }
  pre { margin: 0; white-space: pre-wrap; word-break: break-word; font-size: 13px; }
  .empty { color: #8a96aa; font-style: italic; }
  .legend span { display: inline-block; margin-right: 18px; font-size: 13px; }
  .legend i { display: inline-block; width: 12px; height: 12px; border-radius: 2px; margin-right: 6px; vertical-align: -1px; }
  svg text { font-family: inherit; }
</style>
</head>
<body>
<h1>Pebblix collector</h1>
<div class="totals" id="totals"></div>
<h2>Devices and visits per day</h2>
<div class="card"><div class="legend" id="legend"></div><div id="chart"></div></div>
<h2>Daily figures</h2>
<div class="card" id="days"></div>
<h2>Errors by text</h2>
<div class="card" id="errors"></div>
<script type="application/json" id="figures">)html";

// Builds everything with text nodes: the stored texts come from the outside and are never markup.
constexpr const char* kScript = R"html(</script>
<script>
(function () {
  var data = JSON.parse(document.getElementById('figures').textContent);
  var SVG = 'http://www.w3.org/2000/svg';
  var colours = { devices: '#3b82f6', visits: '#f59e0b', errors: '#ef4444' };
  function el(tag, text, cls) {
    var e = document.createElement(tag);
    if (text !== undefined && text !== null) e.textContent = String(text);
    if (cls) e.className = cls;
    return e;
  }
  function svg(tag, attrs, text) {
    var e = document.createElementNS(SVG, tag);
    for (var k in attrs) e.setAttribute(k, attrs[k]);
    if (text !== undefined) e.textContent = String(text);
    return e;
  }
  function counts(obj) {
    var keys = Object.keys(obj).sort(function (a, b) { return obj[b] - obj[a] || (a < b ? -1 : 1); });
    return keys.map(function (k) { return (k === '' ? '(none)' : k) + ' \u00d7' + obj[k]; }).join(', ');
  }
  function when(ms) { return new Date(ms).toISOString().replace('T', ' ').slice(0, 19) + ' UTC'; }
  function table(head, rows, nums) {
    var t = el('table'), tr = el('tr');
    head.forEach(function (h, i) { var th = el('th', h); if (nums[i]) th.style.textAlign = 'right'; tr.appendChild(th); });
    t.appendChild(tr);
    rows.forEach(function (r) {
      var row = el('tr');
      r.forEach(function (v, i) {
        var td = el('td', null, nums[i] ? 'num' : '');
        if (v instanceof Node) td.appendChild(v); else td.textContent = String(v);
        row.appendChild(td);
      });
      t.appendChild(row);
    });
    return t;
  }

  var totals = document.getElementById('totals');
  [['usage records', data.usage], ['rejected records', data.rejected], ['error uploads', data.uploads]]
    .forEach(function (p, i) {
      if (i) totals.appendChild(document.createTextNode(' \u00b7 '));
      totals.appendChild(el('b', p[1]));
      totals.appendChild(document.createTextNode(' ' + p[0]));
    });

  var legend = document.getElementById('legend');
  ['devices', 'visits'].forEach(function (k) {
    var s = el('span'), i = el('i');
    i.style.background = colours[k];
    s.appendChild(i);
    s.appendChild(document.createTextNode(k));
    legend.appendChild(s);
  });

  var days = data.days, chart = document.getElementById('chart');
  if (!days.length) {
    chart.appendChild(el('p', 'No usage records yet.', 'empty'));
  } else {
    var top0 = 1;
    days.forEach(function (d) { top0 = Math.max(top0, d.devices, d.visits); });
    var step = Math.ceil(top0 / 4), max = step * 4;  // whole-number ticks
    var slot = 64, left = 40, top = 20, h = 200, w = left + days.length * slot + 10;
    var g = svg('svg', { width: w, height: top + h + 40, viewBox: '0 0 ' + w + ' ' + (top + h + 40),
                         role: 'img', 'aria-label': 'devices and visits per day', id: 'dayChart' });
    g.appendChild(svg('line', { x1: left, y1: top + h, x2: w - 5, y2: top + h, stroke: '#9aa6ba' }));
    for (var t = 0; t <= 4; ++t) {
      var y = top + h - h * t / 4, v = step * t;
      g.appendChild(svg('line', { x1: left, y1: y, x2: w - 5, y2: y, stroke: '#e4e8f0' }));
      g.appendChild(svg('text', { x: left - 6, y: y + 4, 'text-anchor': 'end', 'font-size': 11, fill: '#5b6b85' }, v));
    }
    days.forEach(function (d, i) {
      var x = left + i * slot + 10;
      ['devices', 'visits'].forEach(function (k, j) {
        var bh = h * d[k] / max, bx = x + j * 22;
        g.appendChild(svg('rect', { x: bx, y: top + h - bh, width: 20, height: bh, rx: 3, fill: colours[k],
                                    'class': 'bar ' + k, 'data-day': d.day, 'data-value': d[k] }));
        g.appendChild(svg('text', { x: bx + 10, y: top + h - bh - 4, 'text-anchor': 'middle', 'font-size': 11,
                                    fill: '#24324a' }, d[k]));
      });
      g.appendChild(svg('text', { x: x + 21, y: top + h + 16, 'text-anchor': 'middle', 'font-size': 11,
                                  fill: '#5b6b85' }, d.day.slice(5)));
    });
    chart.appendChild(g);
  }

  var dayBox = document.getElementById('days');
  if (!days.length) dayBox.appendChild(el('p', 'No usage records yet.', 'empty'));
  else dayBox.appendChild(table(['Day', 'Devices', 'Visits', 'Versions', 'Countries'],
    days.map(function (d) { return [d.day, d.devices, d.visits, counts(d.versions), counts(d.countries)]; }),
    [false, true, true, false, false]));

  var errBox = document.getElementById('errors'), errs = data.errors;
  if (!errs.length) {
    errBox.appendChild(el('p', 'No errors uploaded.', 'empty'));
  } else {
    var most = errs[0].count;
    errBox.appendChild(table(['Count', '', 'Kind', 'Text', 'Builds', 'Last seen'], errs.map(function (e) {
      var bar = svg('svg', { width: 120, height: 14 });
      bar.appendChild(svg('rect', { x: 0, y: 1, width: Math.max(2, 120 * e.count / most), height: 12, rx: 2,
                                    fill: colours.errors, 'class': 'errbar' }));
      return [e.count, bar, e.kind, el('pre', e.message), e.apks.join(', '), when(e.last)];
    }), [true, false, false, false, false, false]));
  }
  document.body.setAttribute('data-ready', '1');
})();
</script>
</body>
</html>
)html";

}  // namespace

// The summary must hold the arrays days and errors: the script reads their lengths unchecked, so a
// missing one stops it before it sets data-ready on the body. Empty arrays are fine and show a
// short note instead. The errors must come with the largest count first, because the first count
// sets the full 120-pixel width of the bars.
std::string RenderPage(const nlohmann::json& summary) {
    // The chart scales itself from these figures. With a highest value of 10, the step is ceil(10
    // / 4) = 3 and the axis ends at 12, so that bar is 200 * 10 / 12, about 167 pixels high. The
    // maximum starts from 1, so days with only zeros do not divide by zero.
    return std::string(kHead) + EmbeddedJson(summary) + kScript;
}

}  // namespace pebblix::collector
