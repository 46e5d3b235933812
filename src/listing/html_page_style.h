#pragma once

#include <string_view>

namespace veldir {

/// The web page's style sheet, written inline in its head: a readable column of text on a
/// wide screen, one entry a block on a narrow one (a phone), black bars for the base names in
/// the PC's sixteen colours (classes c0 to c15; k for a name coded to blink, which is bold
/// instead: a page that blinks is hard to read and a hazard to some readers), a link back to the
/// contents at the right of each bar, the contents of a large board ("many") in columns on a
/// wide screen; each base's section skipped by the browser while it is off screen (its height
/// guessed from its --rows, the entries counted for it, until it has been laid out once, so a
/// page of a million entries shows its first screen without laying out the rest), and print
/// rules
/// that keep those bars and break no entry over two pages. It holds no "<" and no "&", so it
/// reads the same as the text of an XML element.
///
/// The colours. The bar stays black, as the board's screen draws a name, and each colour keeps
/// its hue, but every one reads at a contrast of at least 4.5:1 against what it is drawn on
/// (the WCAG 2 AA level for text; a test computes it from the page). The PC's own dark blue,
/// red, magenta, brown and dark grey, and its light blue, fall short of that on black (dark blue
/// is 1.6:1), so they are raised in lightness, and the bright red and magenta with them so that
/// each stays apart from its dark form. Black, which nothing lighter can stand for, is drawn on
/// a light grey patch of its own (the PC's colour 7), as reverse video would show it.
inline constexpr std::string_view kPageStyle =
    "body{margin:0 auto;max-width:64em;padding:0 1em 2em;color:#1a1a1a;background:#fff;"
    "font:16px/1.45 system-ui,-apple-system,\"Segoe UI\",Roboto,sans-serif}\n"
    "h1{font-size:1.5em;overflow-wrap:anywhere}\n"
    "pre,.files td,.base h2{font-family:ui-monospace,\"Cascadia Mono\",Consolas,"
    "\"DejaVu Sans Mono\",monospace}\n"
    "pre.prefiles{overflow-x:auto;padding:.6em;background:#f3f3f3;line-height:1.25}\n"
    "table{border-collapse:collapse;width:100%}\n"
    "th,td{padding:.25em .5em;text-align:left;vertical-align:top;border-bottom:1px solid #ddd}\n"
    ".n{text-align:right}\n"
    ".contents a{text-decoration:none}.contents td{overflow-wrap:anywhere}\n"
    "@media (min-width:48em){.many table,.many thead,.many tbody,.many tfoot{display:block}"
    ".many tbody{columns:18em;column-gap:2em}.many tr{display:flex;break-inside:avoid}"
    ".many td:first-child,.many th:first-child{flex:1;min-width:0}}\n"
    ".legend{padding-left:1.2em}\n"
    ".base{position:relative;margin-top:1.5em;content-visibility:auto;"
    "contain-intrinsic-size:auto calc(var(--rows,8) * 1.95em + 7em)}\n"
    ".up{position:absolute;top:0;right:0;padding:.45em .6em;line-height:1.2;color:#9cf;"
    "text-decoration:none}\n"
    ".base h2{margin:0 0 .3em;padding:.3em 7.5em .3em .6em;font-size:1.1em;font-weight:normal;"
    "background:#000;white-space:pre-wrap;overflow-wrap:anywhere;"
    "-webkit-print-color-adjust:exact;print-color-adjust:exact}\n"
    ".files{table-layout:fixed}.files th:first-child{width:14ch}.files th+th{width:9ch}"
    ".files th+th+th{width:auto}\n"
    ".files td{white-space:pre}\n"
    ".files td+td+td{white-space:pre-wrap;overflow-wrap:anywhere}\n"
    ".files td span{display:block;color:#444}\n"
    ".nr{color:#aaa}\n"
    "abbr{text-decoration:none}\n"
    ".legend,.count,.changed{color:#444}\n"
    ".c0{color:#000;background:#aaa}.c1{color:#6262ff}.c2{color:#0a0}.c3{color:#0aa}"
    ".c4{color:#ff2a2a}.c5{color:#e000e0}.c6{color:#c07000}.c7{color:#aaa}\n"
    ".c8{color:#808080}.c9{color:#9a9aff}.c10{color:#5f5}.c11{color:#5ff}"
    ".c12{color:#ff7777}.c13{color:#ff80ff}.c14{color:#ff5}.c15{color:#fff}\n"
    ".k{font-weight:bold}\n"
    "@media (max-width:40em){body{padding:0 .5em 1em}pre.prefiles{font-size:.75em}"
    ".base{contain-intrinsic-size:auto calc(var(--rows,8) * 4.4em + 7em)}"
    ".files thead{display:none}"
    ".files tr{display:block;padding:.3em 0;border-bottom:1px solid #ddd}"
    ".files td{display:inline;padding:0 .6em 0 0;border:0}.files td+td+td{display:block}}\n"
    "@media print{body{max-width:none;font-size:10pt}.contents a{color:inherit}.up{display:none}"
    ".base h2{break-after:avoid}tr{break-inside:avoid}"
    "pre.prefiles{overflow:visible;white-space:pre-wrap}}\n";

/// What a page whose entries have dates adds to the style sheet: the "new" mark (a <mark>, in
/// the legend and at the start of a new entry's description) as a small black-on-yellow tag in
/// the page's proportional font, the same in print. Apart from kPageStyle, so that a page without
/// dates is as it was; like it, it holds no "<" and no "&".
inline constexpr std::string_view kNewMarkStyle =
    "mark{padding:0 .3em;border-radius:.2em;color:#000;background:#ff5;font:bold .8em/1.2 "
    "system-ui,-apple-system,\"Segoe UI\",Roboto,sans-serif;-webkit-print-color-adjust:exact;"
    "print-color-adjust:exact}\n";

}  // namespace veldir
