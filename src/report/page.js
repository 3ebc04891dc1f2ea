(function () {
  function key(cell) {
    var text = cell.textContent.trim();
    var number = parseFloat(text.replace(/^\+/, ''));
    return isNaN(number) ? null : number;
  }
  function compare(a, b) {
    if (a === b) return 0;
    if (a === null) return -1;
    if (b === null) return 1;
    if (typeof a === 'number' && typeof b === 'number') return a - b;
    return String(a).localeCompare(String(b));
  }
  Array.prototype.forEach.call(document.querySelectorAll('table.sortable'), function (table) {
    var heads = table.tHead.rows[0].cells;
    Array.prototype.forEach.call(heads, function (th, column) {
      th.tabIndex = 0;
      th.title = 'Sort by this column';
      function sort() {
        var body = table.tBodies[0];
        var rows = Array.prototype.slice.call(body.rows);
        var up = th.getAttribute('aria-sort') !== 'ascending';
        var numeric = rows.some(function (r) { return key(r.cells[column]) !== null; });
        rows.sort(function (a, b) {
          var x = numeric ? key(a.cells[column]) : a.cells[column].textContent.trim();
          var y = numeric ? key(b.cells[column]) : b.cells[column].textContent.trim();
          return compare(x, y) * (up ? 1 : -1);
        });
        Array.prototype.forEach.call(heads, function (h) { h.removeAttribute('aria-sort'); });
        th.setAttribute('aria-sort', up ? 'ascending' : 'descending');
        rows.forEach(function (row) { body.appendChild(row); });
      }
      th.addEventListener('click', sort);
      th.addEventListener('keydown', function (e) { if (e.key === 'Enter') sort(); });
    });
  });
  var clusters = document.querySelectorAll('details.cluster');
  function reveal() {
    var id = decodeURIComponent(location.hash.slice(1));
    var target = id && document.getElementById(id);
    for (var e = target; e; e = e.parentElement) {
      if (e.tagName === 'DETAILS' && !e.open) e.open = true;
    }
    if (target) target.scrollIntoView();
  }
  window.addEventListener('hashchange', reveal);
  if (location.hash) reveal();
  var closed = [];
  window.addEventListener('beforeprint', function () {
    closed = Array.prototype.filter.call(clusters, function (d) { return !d.open; });
    closed.forEach(function (d) { d.open = true; });
  });
  window.addEventListener('afterprint', function () {
    closed.forEach(function (d) { d.open = false; });
    closed = [];
  });
  var tools = document.getElementById('cluster-tools');
  if (tools && clusters.length) {
    [['Open all', true], ['Close all', false]].forEach(function (what) {
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = what[0];
      button.addEventListener('click', function () {
        Array.prototype.forEach.call(clusters, function (d) { d.open = what[1]; });
      });
      tools.appendChild(button);
    });
  }
})();
