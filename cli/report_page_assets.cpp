#include "cli/report_page_assets.h"

// System fonts only: a font of the page's own would have to be fetched or embedded.
const char* const ReportPageStyle = R"css(
:root { color-scheme: light; --ink: #1d2330; --muted: #5b6472; --line: #d5dae1; --band: #f3f5f8; }
* { box-sizing: border-box; }
body { margin: 0 auto; max-width: 1200px; padding: 24px 32px 48px; color: var(--ink);
  font: 15px/1.45 system-ui, "Segoe UI", "DejaVu Sans", Arial, sans-serif; background: #fff; }
h1 { font-size: 26px; margin: 0 0 4px; }
h2 { font-size: 19px; margin: 32px 0 10px; border-bottom: 2px solid var(--line); padding-bottom: 4px; }
.overview { color: var(--muted); margin: 0; }
.charts { display: grid; grid-template-columns: repeat(auto-fit, minmax(420px, 1fr)); gap: 8px 40px; }
figure { margin: 0; }
figcaption { font-weight: 600; margin-bottom: 8px; }
svg.chart { width: 100%; max-width: 560px; height: auto; font-size: 13px; fill: var(--ink); }
table { border-collapse: collapse; width: 100%; font-size: 14px; }
caption { text-align: left; color: var(--muted); padding-bottom: 6px; }
th, td { text-align: left; vertical-align: top; padding: 5px 10px; border-bottom: 1px solid var(--line); }
thead th { background: var(--band); vertical-align: bottom; }
td:first-child { min-width: 6em; }
td.number, th.number { text-align: right; font-variant-numeric: tabular-nums; }
.time { white-space: nowrap; }
.code { font-family: ui-monospace, "DejaVu Sans Mono", Consolas, monospace; font-size: 13px; white-space: nowrap; }
tbody tr:nth-child(even) { background: #fafbfc; }
th button { all: inherit; cursor: pointer; padding: 0; }
th button::after { content: "\00a0\2195"; color: var(--muted); }
th[aria-sort=ascending] button::after { content: "\00a0\2191"; }
th[aria-sort=descending] button::after { content: "\00a0\2193"; }
th button:focus-visible { outline: 2px solid #1a5fb4; outline-offset: 2px; }
/* A long symbol breaks rather than push the table past the page. */
ul.reasons { margin: 0; padding-left: 18px; overflow-wrap: anywhere; min-width: 12em; }
.state { display: inline-block; padding: 0 8px; border-radius: 10px; color: #fff; white-space: nowrap; }
.state-agent_failure { background: #6a3d9a; fill: #6a3d9a; }
.state-failed { background: #c0392b; fill: #c0392b; }
.state-restart_pending { background: #b45f06; fill: #d9822b; }
.state-done { background: #2e7d32; fill: #2e7d32; }
.state-nothing_to_do { background: #546e7a; fill: #78909c; }
.state-unreadable { background: #5d4037; fill: #8d6e63; }
.failure-bar { fill: #c0392b; }
dl.states dt { font-weight: 600; margin-top: 8px; }
dl.states dd { margin-left: 0; }
footer { margin-top: 40px; color: var(--muted); font-size: 13px; }
@media print {
  body { max-width: none; padding: 0; font-size: 10pt; }
  h2 { break-after: avoid; }
  tr, figure { break-inside: avoid; }
  thead { display: table-header-group; }
  th button::after { content: none; }
  .state { color: #000; background: none; border: 1px solid #000; }
  tbody tr:nth-child(even) { background: none; }
}
)css";

// A table's rows sorted by a column when its heading is clicked: by a cell's data-sort value
// where it has one (a state's rank, a time), numbers as numbers.
const char* const ReportPageScript = R"js(
"use strict";
function sortKey(cell) {
  const value = cell.dataset.sort !== undefined ? cell.dataset.sort : cell.textContent.trim();
  return value !== "" && !isNaN(Number(value)) ? Number(value) : value;
}
document.querySelectorAll("table.sortable").forEach(function (table) {
  const headers = Array.from(table.tHead.rows[0].cells);
  headers.forEach(function (header, column) {
    header.querySelector("button").addEventListener("click", function () {
      const ascending = header.getAttribute("aria-sort") !== "ascending";
      headers.forEach(function (other) { other.removeAttribute("aria-sort"); });
      header.setAttribute("aria-sort", ascending ? "ascending" : "descending");
      const body = table.tBodies[0];
      const rows = Array.from(body.rows);
      rows.sort(function (a, b) {
        const x = sortKey(a.cells[column]), y = sortKey(b.cells[column]);
        const order = typeof x === "number" && typeof y === "number"
          ? x - y : String(x).localeCompare(String(y));
        return ascending ? order : -order;
      });
      rows.forEach(function (row) { body.appendChild(row); });
    });
  });
});
)js";
