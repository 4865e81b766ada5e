// Appended by report_browser.sh to a copy of a job report, after a script
// that sets `verifyTable` to the table bcfilt-host --verify printed for the
// same run. Once the browser has laid the page out, it compares the report
// with the table and what the browser shows with the report's numbers, and
// writes one line per finding into a pre element (id report-check) at the
// body's end: "FAIL ..." for each fault, "checked ..." last.
'use strict';
window.addEventListener('load', () => {
  const lines = [];
  const fail = (...words) => lines.push('FAIL ' + words.join(' '));

  // The table: "page  format  AIM  x  y  text", a message's and an unread
  // postal symbol's line apart, and "N symbols drawn, M decoded" last.
  const table = verifyTable.split('\n').filter(line => line !== '');
  const totals = table[table.length - 1];
  const symbols = [], messages = [];
  for (const line of table.slice(1, -1)) {
    const m = /^ *(\d+)  (\S+(?: \(refused\))?) +(\S+) +(-?\d+\.\d+) +(-?\d+\.\d+)  (.*)$/.exec(line);
    if (!m) continue; // "page N: D drawn, M decoded; ..."
    const entry = {page: m[1], format: m[2], aim: m[3], x: m[4], y: m[5], text: m[6]};
    if (entry.format === 'note (refused)') messages.push(entry);
    else if (!entry.text.startsWith('not read: ')) symbols.push(entry);
  }

  // The job's bytes are text: no markup of theirs became an element.
  if (window.pwned !== undefined) fail('a script from the job ran:', window.pwned);
  const own = [...document.scripts].filter(s => !s.dataset.check);
  if (own.length !== 1) fail(own.length, 'scripts in the report, not 1');
  if (document.querySelector('[onerror], iframe, object, embed, link, base'))
    fail('an element the report never writes:',
         document.querySelector('[onerror], iframe, object, embed, link, base').outerHTML);
  const figures = [...document.querySelectorAll('figure.page')];
  if (document.images.length !== figures.length)
    fail(document.images.length, 'images for', figures.length, 'pages');

  const shown = document.querySelector('#summary .totals');
  if (!shown || shown.textContent !== totals)
    fail('summary', JSON.stringify(shown && shown.textContent), 'where the table says', JSON.stringify(totals));

  // Each page's picture, to read its pixels under an outline.
  const pictures = new Map();
  for (const figure of figures) {
    const img = figure.querySelector('img');
    if (!img.complete || img.naturalWidth === 0) {
      fail('page', figure.dataset.page, 'picture did not load');
      continue;
    }
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const context = canvas.getContext('2d', {willReadFrequently: true});
    context.drawImage(img, 0, 0);
    pictures.set(figure, {img, pixels: context.getImageData(0, 0, canvas.width, canvas.height)});
  }

  // An outline as the browser placed it, in inches from the paper's top
  // left corner: the picture's width on the screen is the paper's width.
  const measure = box => {
    const figure = box.closest('figure.page');
    const picture = pictures.get(figure);
    if (!picture) return null;
    const i = picture.img.getBoundingClientRect(), b = box.getBoundingClientRect();
    const paper = Number(figure.dataset.widthIn);
    return {left: (b.left - i.left) * paper / i.width, top: (b.top - i.top) * paper / i.width,
            width: b.width * paper / i.width, height: b.height * paper / i.width,
            scale: i.width / paper, dpi: picture.pixels.width / paper, pixels: picture.pixels};
  };
  // The share of the picture's pixels inside an outline darker than `level`.
  const ink = (at, level = 128) => {
    const {pixels, dpi} = at;
    const x0 = Math.max(Math.round(at.left * dpi), 0);
    const x1 = Math.min(Math.round((at.left + at.width) * dpi), pixels.width);
    const y0 = Math.max(Math.round(at.top * dpi), 0);
    const y1 = Math.min(Math.round((at.top + at.height) * dpi), pixels.height);
    let dark = 0, all = 0;
    for (let y = y0; y < y1; ++y)
      for (let x = x0; x < x1; ++x, ++all)
        if (pixels.data[(y * pixels.width + x) * 4] < level) ++dark;
    return all ? dark / all : 0;
  };
  // Within a pixel and a half on the screen, or 0.005 in.
  const near = (a, b, at) => Math.abs(a - b) <= Math.max(1.5 / at.scale, 0.005);

  const rows = [...document.querySelectorAll('tr.symbol')];
  if (rows.length !== symbols.length)
    fail(rows.length, 'symbol rows where the table has', symbols.length, 'symbols');
  rows.forEach((row, n) => {
    const want = symbols[n];
    if (!want) return;
    const cells = [...row.cells].map(cell => cell.textContent);
    const [page, format, aim, text, x, y] = cells;
    const what = `row ${n + 1} (${format} ${text})`;
    if (page !== want.page || format !== want.format || aim !== want.aim || x !== want.x ||
        y !== want.y || !want.text.startsWith(text))
      fail(what, 'is not the table\'s', JSON.stringify(want));
    const box = document.getElementById('box-' + row.dataset.item);
    if (!box || box.closest('figure.page').dataset.page !== page) {
      fail(what, 'has no outline on its page');
      return;
    }
    const at = measure(box);
    if (!at) return;
    if (!near(at.left, Number(want.x), at) || !near(at.top, Number(want.y), at) ||
        !near(at.width, Number(row.dataset.widthIn), at) ||
        !near(at.height, Number(row.dataset.heightIn), at))
      fail(what, 'outlined at', at.left.toFixed(3), at.top.toFixed(3), 'size',
           at.width.toFixed(3), at.height.toFixed(3), 'in, not at', want.x, want.y, 'size',
           row.dataset.widthIn, row.dataset.heightIn);
    // Bars or modules under the outline: about half the pixels dark.
    const share = ink(at);
    if (share < 0.15 || share > 0.9) fail(what, 'outline covers', share.toFixed(2), 'dark pixels');
  });

  // A row and its outline light up together.
  if (rows.length > 0) {
    const box = document.getElementById('box-' + rows[0].dataset.item);
    rows[0].dispatchEvent(new MouseEvent('mouseenter'));
    if (!box.classList.contains('hot') || !rows[0].classList.contains('hot'))
      fail('row 1 and its outline do not light up together');
    rows[0].dispatchEvent(new MouseEvent('mouseleave'));
    if (box.classList.contains('hot')) fail('row 1\'s outline stays lit');
  }

  // A message's outline is its frame: the bottom left corner where the
  // table puts it, dark lines along its edges.
  const messageRows = [...document.querySelectorAll('#problems tr')]
    .filter(row => row.cells[1] && row.cells[1].textContent === 'message (refused)');
  if (messageRows.length !== messages.length)
    fail(messageRows.length, 'message rows where the table has', messages.length);
  messageRows.forEach((row, n) => {
    const want = messages[n];
    if (!want) return;
    const [page, , text, x, y] = [...row.cells].map(cell => cell.textContent);
    if (page !== want.page || x !== want.x || y !== want.y || text !== want.text)
      fail('message', n + 1, JSON.stringify(text), 'is not the table\'s', JSON.stringify(want));
    const at = measure(document.getElementById('box-' + row.dataset.item));
    if (!at) return;
    if (!near(at.left, Number(want.x), at) || !near(at.top + at.height, Number(want.y), at))
      fail('message', n + 1, 'outlined at', at.left.toFixed(3), (at.top + at.height).toFixed(3),
           'in, not at', want.x, want.y);
    // Three picture pixels in from each side: the frame's line, one wide,
    // or two half grey where it falls across them.
    const edge = 3 / at.dpi;
    if (ink({...at, width: edge}, 192) < 0.25 ||
        ink({...at, left: at.left + at.width - edge, width: edge}, 192) < 0.25)
      fail('message', n + 1, 'frame not under its outline');
  });

  lines.push(`checked ${rows.length} symbols, ${messageRows.length} messages, ${figures.length} pages`);
  const out = document.createElement('pre');
  out.id = 'report-check';
  out.textContent = lines.join('\n');
  document.body.append(out);
});
