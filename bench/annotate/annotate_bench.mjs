// The search panel and the ink tool in the real application under Xvfb, on
// real documents (Debian's gnuplot manual, 311 pages, and a 2,000-page
// document joined from the Debian manuals):
//  - words searched from the panel, from the last key to the hits listed,
//    counted and marked on the pages shown: the first search of a freshly
//    opened document (its text read) and repeat searches (its text kept),
//    beside PDF.js as its own viewer runs (its find controller, one worker
//    for the session; to its first match gone to and marked, as ours goes to
//    its first hit); both wait 250 ms for typing to settle, after the emptied
//    field has settled; beside them search_text's own time for the same
//    queries through the page's invoke (the floor of a repeat search).
//    Both are timed in their page when the answer shows, by observers of
//    its changes (ours: the panel and the pages; the peer's: its find
//    controller's events and its text layers), not by a polling timer
//    (WebKit's fire 4 ms apart at best); the clock steps 1 ms, so the
//    repeat searches take several rounds for their medians;
//  - a 2,000-point ink stroke fed at pointer rate: script time per move
//    event (target: under 4 ms), and the time of a move with the frames it
//    lets through, beside the same loop without a stroke.
// Figures taken on a loaded machine vary widely; compare runs on a quiet one.
// Ours is also timed inside the page from the end of the typing pause (a
// timer set just before the app's own, so it fires just before it) to the
// answer shown (seen by a mutation observer, not by polling): the page's own
// work for the answer, with little of the machine's load in it.
//   node annotate_bench.mjs [--quick] [--rounds=N]   (quick: the gnuplot manual alone, one round)
import { Desktop } from "../../tests/e2e/harness.mjs";
import { pageScript } from "../common/page_script.mjs";
import { pressKey } from "../common/raw_key.mjs";
import { realDocuments } from "../common/real_documents.mjs";
import { besideThePeer, peerMissing, peerServer, SIDE_BY_SIDE } from "../page-view/peer_browser.mjs";

const quick = process.argv.includes("--quick");
// --rounds=N: as many rounds of repeat searches (for A/B runs of the quick mode).
const roundsArg = process.argv.find((a) => a.startsWith("--rounds="));
// Seven in full: the repeat searches take a few ms after the typing pause,
// read from a clock of 1 ms steps, so their medians need several rounds.
const ROUNDS = roundsArg ? Math.max(1, Number(roundsArg.slice(9)) || 1) : quick ? 1 : 7;
const POINTS = quick ? 400 : 2000;
// The most hits the search panel lists (it says " и больше" beside them).
const SEARCH_LIMIT = 300;
const REPEAT_RATIO = 0.5;
const SETTLE_MS = 250; // the typing pause of our panel and of PDF.js's find bar alike
const MOVE_TARGET_MS = 4;
const WORDS = ["histogram", "contour", "Kjift"];
const ms = (value) => `${value.toFixed(1).padStart(8)} ms`;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const spread = (values) => `${ms(median(values))} (best ${Math.min(...values).toFixed(1)})`;
const verdict = (ok) => (ok ? "met" : "MISSED");

// Page code that polls every 1 ms (as the peer's find does) until `condition`
// holds; yields the time since `since`, or -1 after `limit` ms (inlined: the
// page refuses code made from strings).
const waitUntil = (since, condition, limit = 30000) => `await (async () => {
    for (;;) {
      if ((() => { ${condition} })()) return performance.now() - (${since});
      if (performance.now() - (${since}) > ${limit}) return -1;
      await new Promise((done) => setTimeout(done, 1));
    }
  })()`;

// A settled window: every mounted page and the visible thumbnails drawn.
const SETTLED = `return document.querySelector(".page-cell .page-paper.busy, .thumb .thumb-sheet.pending") === null;`;

// The emptied field shown: no hits listed or marked. After a search that
// found nothing this holds at once, before the emptied field's typing pause
// is over, and the count still carries that answer ("nothing found" for
// whatever is typed next): SHOWN therefore also waits for the typed query's
// own run (see SEARCHING).
const CLEARED = `
  const count = document.querySelector(".search-count").textContent;
  return /Введите, что искать/.test(count) && !document.querySelector(".search-hit, .search-mark");`;

// Watches the count from the moment the query is typed and notes when the
// typed query's run shows: the count saying "searching" (from the run
// starting to its answer, when the answer comes from the application in a
// later task), or any change of the count once the typing's own render is
// over (an answer the page already had, shown at once after the pause).
const SEARCHING = `
  window.__searching = false;
  window.__typingShown = false;
  window.__searchWatch?.disconnect();
  const said = document.querySelector(".search-count");
  window.__searchWatch = new MutationObserver((records) => {
    if (window.__typingShown || /Ищу/.test(said.textContent) || records.some((r) => /Ищу/.test(r.oldValue ?? ""))) window.__searching = true;
  });
  window.__searchWatch.observe(said, { subtree: true, childList: true, characterData: true, characterDataOldValue: true });`;

// The typed query's answer: its run seen, then the hits counted, listed and
// marked. The panel's list holds only the rows in its view and a few beyond
// its edges (what stands for the rest keeps the list as high as all its
// rows), so the rows are not counted against the count; at the answer:
//  - the count names the hits;
//  - the rows present are rows of that many, one after another (each says
//    its place in the list and the list's size), each with its page and its
//    words;
//  - every mounted page that has a hit (as search_text answers the query,
//    read beforehand in a session of its own) is marked.
// Once the answer is painted, LISTED_IN_VIEW checks what needs the layout:
// the rows present at the answer cover the list's whole view, and the list
// scrolls as far as all its rows. Reading the layout at the answer itself
// would lay out the pages in the observed window, which the peer's answer is
// not made to wait for.
const SHOWN = `
  const count = document.querySelector(".search-count").textContent;
  if (!window.__searching || /Ищу|…/.test(count)) return false;
  const rows = [...document.querySelectorAll(".search-hit")];
  if (rows.length === 0) return /Ничего не найдено/.test(count);
  const named = /(\\d+)\\D*$/.exec(count);
  if (named === null) return false;
  const places = rows.map((row) => Number(row.getAttribute("aria-posinset")));
  const listed = rows.every((row, i) =>
    row.getAttribute("aria-setsize") === named[1] && places[i] === places[0] + i &&
    /\\d/.test(row.querySelector(".search-page")?.textContent ?? "") && (row.querySelector(".search-context")?.textContent ?? "") !== "");
  if (!listed || places[0] < 1 || places[places.length - 1] > Number(named[1])) return false;
  window.__listedAt = { first: places[0], last: places[places.length - 1], total: Number(named[1]) };
  const pages = window.__hitPages;
  return [...document.querySelectorAll(".page-cell")].every((cell) => !pages.has(cell.dataset.page) || cell.querySelector(".search-mark"));`;

// After the answer's frame is painted: the rows present at the answer cover
// the list's view, and the list is as high as all the rows it counts.
// Answers what is wrong, or null.
const LISTED_IN_VIEW = `
  const listedAt = window.__listedAt;
  if (!listedAt) return null;
  const list = document.querySelector(".search-list");
  const row = list.querySelector(".search-hit");
  if (!row) return "no row after the answer";
  const height = row.getBoundingClientRect().height;
  const first = Math.floor(list.scrollTop / height) + 1;
  const last = Math.min(listedAt.total, Math.ceil((list.scrollTop + list.clientHeight) / height));
  if (listedAt.first > first || listedAt.last < last)
    return "rows " + listedAt.first + "-" + listedAt.last + " listed, the view shows rows " + first + "-" + last;
  if (Math.abs(list.scrollHeight - listedAt.total * height) > 1)
    return "the list is " + list.scrollHeight + " px high, " + listedAt.total + " rows are " + listedAt.total * height + " px";
  return null;`;

// The pages (numbered from 1) with hits of each word in `doc`, as
// search_text answers up to the panel's limit, read in a window of their own
// so the timed window starts from the same state as without it.
async function pagesWithHits(driver, doc) {
  const own = await driver.session([doc.path]);
  try {
    await own.waitFor(`return document.querySelector(".page-cell") !== null`, 120_000);
    return await pageScript(own)(
      `
        const [words, path] = arguments;
        const { docId } = await window.__TAVORIN__.invoke("open_document", { path, password: null });
        const pages = {};
        for (const query of words) {
          const hits = await window.__TAVORIN__.invoke("search_text", { docId, query, options: { matchCase: false, wholeWord: false }, limit: ${SEARCH_LIMIT} });
          pages[query] = [...new Set(hits.map((hit) => hit.page + 1))];
        }
        await window.__TAVORIN__.invoke("close_document", { docId });
        return pages;`,
      WORDS,
      doc.path,
    );
  } finally {
    await own.close();
  }
}

const real = realDocuments(...(quick ? [] : [2000]));
const documents = quick ? [real.gnuplot] : [real.gnuplot, real.joined[2000]];
const missing = peerMissing();
const desktop = await Desktop.start({ screen: SIDE_BY_SIDE });
let session;
let server;
let peer;
try {
  const driver = await desktop.driver();
  console.log(`annotate${quick ? " (quick)" : ""}`);
  if (!missing) {
    server = await peerServer(
      desktop,
      documents.map((d) => d.path),
    );
    peer = await server.start();
  }
  for (const doc of documents) {
    const hitPages = await pagesWithHits(driver, doc);
    session = await driver.session([doc.path]);
    await besideThePeer(session);
    await session.waitFor(`return document.querySelector(".page-cell .page-paper:not(.busy)") !== null`, 120_000);
    const page = pageScript(session);
    await session.waitFor(SETTLED, 120_000);
    if (peer) {
      const size = await session.execute(
        `const v = document.querySelector(".page-scroll"); return { width: v.clientWidth, height: v.clientHeight };`,
      );
      await peer.call("setSize", [size.width, size.height]);
      await peer.call("open", [server.url(doc.path)]);
    }

    // 1. Search from the panel: the first word on the fresh document, then every word in turn.
    // Ctrl+F reaches the page once the window has given it the keyboard.
    await session.waitFor(`return document.hasFocus()`, 120_000);
    await session.command("POST", "/actions", {
      actions: [
        {
          type: "key",
          id: "keyboard",
          actions: [
            { type: "keyDown", value: "\uE009" },
            { type: "keyDown", value: "f" },
            { type: "keyUp", value: "f" },
            { type: "keyUp", value: "\uE009" },
          ],
        },
      ],
    });
    await session.waitFor(`return document.querySelector(".search-panel input") !== null`, 120_000);
    const search = (word) =>
      page(
        `
          // Typed on a settled window (the last search's page drawn), as the peer is.
          const settling = performance.now();
          if (${waitUntil("settling", SETTLED, 120000)} < 0) throw new Error("the window never settled");
          const field = document.querySelector(".search-panel input");
          const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
          set.call(field, "");
          field.dispatchEvent(new Event("input", { bubbles: true }));
          const clearing = performance.now();
          if (${waitUntil("clearing", CLEARED, 60000)} < 0) throw new Error("the emptied field never settled");
          ${SEARCHING}
          window.__hitPages = new Set(arguments[1].map(String));
          window.__listedAt = null;
          // The end of the typing pause, and the answer shown after it, as the page sees them.
          window.__pauseOver = null;
          window.__shownAt = null;
          window.__answeredAt = null;
          const shownWatch = new MutationObserver(() => {
            if (window.__answeredAt !== null || !(() => { ${SHOWN} })()) return;
            window.__answeredAt = performance.now();
            if (window.__pauseOver !== null) window.__shownAt = window.__answeredAt;
          });
          shownWatch.observe(document.body, { subtree: true, childList: true, characterData: true });
          const started = performance.now();
          setTimeout(() => (window.__pauseOver = performance.now()), ${SETTLE_MS});
          set.call(field, arguments[0]);
          field.dispatchEvent(new Event("input", { bubbles: true }));
          // The typing's own render is over well before the typing pause ends.
          setTimeout(() => (window.__typingShown = true), 50);
          const polled = ${waitUntil("started", SHOWN, 120000)};
          window.__searchWatch.disconnect();
          shownWatch.disconnect();
          if (polled >= 0) {
            await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
            const wrong = (() => { ${LISTED_IN_VIEW} })();
            if (wrong) throw new Error("the answer shown did not list the rows in view: " + wrong);
          }
          // The answer's time as the observer saw it change; the poll (4 ms
          // apart at best) only waits for it, or stands in when it saw nothing.
          const shown = polled >= 0 && window.__answeredAt !== null ? window.__answeredAt - started : polled;
          const inPage = window.__shownAt !== null && window.__pauseOver !== null ? window.__shownAt - window.__pauseOver : -1;
          // The hits the panel names (it holds only the rows in its list's view).
          const answer = document.querySelector(".search-count").textContent;
          const named = /(\\d+)\\D*$/.exec(answer);
          return { shown, polled: window.__answeredAt === null, inPage, count: named ? Number(named[1]) : 0, said: answer };`,
        word,
        hitPages[word],
      );
    // search_text through the page's invoke on a freshly opened document:
    // the first word (its text read), then every word with the text kept
    // (best of three), the floor under a repeat search from the panel.
    const alone = () =>
      page(
        `
          const [words, path] = arguments;
          const opened = await window.__TAVORIN__.invoke("open_document", { path, password: null });
          const docId = opened.docId;
          const search = async (query) => {
            const t0 = performance.now();
            await window.__TAVORIN__.invoke("search_text", { docId, query, options: { matchCase: false, wholeWord: false }, limit: ${SEARCH_LIMIT} });
            return performance.now() - t0;
          };
          const first = await search(words[0]);
          const kept = {};
          for (const word of words) {
            kept[word] = Infinity;
            for (let i = 0; i < 3; i++) kept[word] = Math.min(kept[word], await search(word));
          }
          await window.__TAVORIN__.invoke("close_document", { docId });
          return { first, kept };`,
        WORDS,
        doc.path,
      );
    const firstOurs = await search(WORDS[0]);
    if (firstOurs.shown < 0)
      throw new Error(`"${WORDS[0]}" was never shown (${firstOurs.said})`);
    const firstPeer = peer ? await peer.call("find", [WORDS[0]]) : null;
    const bare = await alone();
    const ours = new Map(WORDS.map((w) => [w, []]));
    const oursInPage = new Map(WORDS.map((w) => [w, []]));
    const theirs = new Map(WORDS.map((w) => [w, []]));
    // Every round's hit counts, ours and the peer's: a figure is taken only
    // for answers that list what the peer finds.
    const counts = new Map(WORDS.map((w) => [w, { ours: [], peer: [] }]));
    // Answers seen only by the poll (no change observed): their times are coarser.
    const polled = { ours: 0, peer: 0 };
    for (let i = 0; i < ROUNDS; i++) {
      for (const word of WORDS) {
        const found = await search(word);
        if (found.shown < 0) throw new Error(`"${word}" was never shown (${found.said})`);
        ours.get(word).push(found.shown);
        if (found.polled) polled.ours += 1;
        if (found.inPage >= 0) oursInPage.get(word).push(found.inPage);
        counts.get(word).ours.push(found.count);
        if (peer) {
          const peerFound = await peer.call("find", [word]);
          theirs.get(word).push(peerFound.time);
          if (peerFound.polled) polled.peer += 1;
          counts.get(word).peer.push(peerFound.total);
        }
      }
    }
    // The same hits listed in every round, and as many as the peer found (up
    // to the panel's limit, past which the panel lists the first ones and
    // says there are more); or FAILED with what each round listed.
    const agrees = (n, total) => n === total || (n === SEARCH_LIMIT && total >= SEARCH_LIMIT);
    const differing = (own, peers) =>
      own.some((n, i) => n !== own[0] || (peers.length > 0 && !agrees(n, peers[i])))
        ? `FAILED: ours listed ${own.join(", ")} hits${peers.length > 0 ? `, peer ${peers.join(", ")}` : ""}`
        : null;
    console.log(
      `  ${doc.name} (${doc.pages} pages), from the last key to the hits listed, counted and marked (timed in each page when the answer shows, seen by observers of its changes):`,
    );
    const firstFault = differing([firstOurs.count], firstPeer ? [firstPeer.total] : []);
    console.log(
      firstFault
        ? `    first search "${WORDS[0]}" of the open document: ${firstFault}`
        : `    first search "${WORDS[0]}" of the open document (${firstOurs.count} hits listed): ours ${ms(firstOurs.shown)}${firstPeer ? `, peer ${ms(firstPeer.time)}` : ""}; search_text alone on a fresh document ${ms(bare.first)}`,
    );
    for (const word of WORDS) {
      const { ours: ourCounts, peer: peerCounts } = counts.get(word);
      const fault = differing(ourCounts, peerCounts);
      if (fault) {
        console.log(`    repeat search "${word}": ${fault}   target <= ${REPEAT_RATIO}: MISSED`);
        continue;
      }
      const line = `    repeat search "${word}" (${ourCounts[0]} hits listed${peer ? `, peer ${peerCounts[0]}` : ""}): ours ${spread(ours.get(word))} (search_text alone, text kept: ${bare.kept[word].toFixed(1)} ms)`;
      const inPage = oursInPage.get(word).length > 0
        ? `      ours in the page, from the pause's end to the answer shown: ${spread(oursInPage.get(word))}`
        : null;
      if (!peer) {
        console.log(line);
        if (inPage) console.log(inPage);
        continue;
      }
      // Both wait the same 250 ms for typing to settle: the ratio with a target
      // is of the work after that pause (with it, no ratio could go below ~0.8).
      const whole = median(ours.get(word)) / median(theirs.get(word));
      const ratio = (median(ours.get(word)) - SETTLE_MS) / (median(theirs.get(word)) - SETTLE_MS);
      console.log(`${line}, peer ${spread(theirs.get(word))}; ratio ${whole.toFixed(2)}`);
      if (inPage) console.log(inPage);
      console.log(
        `      after the ${SETTLE_MS} ms pause: ours ${ms(median(ours.get(word)) - SETTLE_MS)}, peer ${ms(median(theirs.get(word)) - SETTLE_MS)}, ratio ${ratio.toFixed(2)}   target <= ${REPEAT_RATIO}: ${verdict(ratio <= REPEAT_RATIO)}`,
      );
    }
    if (polled.ours + polled.peer > 0) {
      console.log(`    answers seen only by polling (4 ms steps): ours ${polled.ours}, peer ${polled.peer}`);
    }
    await pressKey(session, "\uE00C");
    if (doc !== documents[0]) {
      await session.close();
      session = null;
      continue;
    }
    await session.waitFor(`return document.querySelector(".search-panel") === null`, 60_000);

    // 2. An ink stroke at pointer rate: one move event, then a yield to the
    // page's scheduled rendering, per point; the same loop without a stroke
    // is the floor.
    // Annotate mode, then the pen: each waited for until the window shows it.
    await page(`document.querySelectorAll(".modes button")[1].click();
    const shown = performance.now();
    const pen = () => [...document.querySelectorAll(".toolbar button")].find((b) => (b.title ?? "").startsWith("Рисовать —"));
    if (${waitUntil("shown", "return !!pen();", 60000)} < 0) throw new Error("the pen never showed");
    pen().click();
    if (${waitUntil("shown", 'return !!document.querySelector(".page-cell .page-paper.drawing .ink-surface");', 60000)} < 0) throw new Error("the drawing surface never showed");
    return 1;`);
    const ink = await page(
      `
    // The first page mounted (the search has moved the view to its first hit).
    const cell = document.querySelector(".page-cell");
    const surface = cell.querySelector(".ink-surface");
    const box = surface.getBoundingClientRect();
    const yieldOnce = () => new Promise((done) => { const c = new MessageChannel(); c.port1.onmessage = () => done(); c.port2.postMessage(0); });
    const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
    const n = arguments[0];
    const limit = performance.now() + 20000;
    const at = (i) => ({ clientX: box.left + box.width * (0.1 + 0.8 * i / n), clientY: box.top + box.height * (0.5 + 0.2 * Math.sin(i / 25)), bubbles: true, button: 0, pointerId: 1, isPrimary: true });
    // The floor: the loop with its yields and nothing to draw.
    let t0 = performance.now();
    for (let i = 0; i < 50; i++) { window.dispatchEvent(new PointerEvent("pointermove", at(i))); await yieldOnce(); }
    const floor = (performance.now() - t0) / 50;
    surface.dispatchEvent(new PointerEvent("pointerdown", at(0)));
    const each = [];
    const listener = [];
    t0 = performance.now();
    let i = 1;
    for (; i < n && performance.now() < limit; i++) {
      const s = performance.now();
      window.dispatchEvent(new PointerEvent("pointermove", at(i)));
      listener.push(performance.now() - s);
      await yieldOnce();
      each.push(performance.now() - s);
    }
    const total = (performance.now() - t0) / (i - 1);
    const fed = i;
    await frame();
    const shownPoints = (document.querySelector(".ink-stroke.active")?.getAttribute("d") ?? "").split("L").length;
    window.dispatchEvent(new PointerEvent("pointerup", at(n - 1)));
    await frame(); await frame();
    const kept = (cell.querySelector(".ink-stroke:not(.active)")?.getAttribute("d") ?? "").split("L").length;
    each.sort((a, b) => a - b);
    const inListener = listener.reduce((a, b) => a + b, 0) / listener.length;
    const lastListener = listener.slice(-20).reduce((a, b) => a + b, 0) / Math.min(20, listener.length);
    return { inListener, lastListener, fed, floor, total, p95: each[Math.floor(each.length * 0.95)], worst: each[each.length - 1], shownPoints, kept };`,
      POINTS,
    );
    const perMove = ink.inListener;
    console.log(
      `  ink stroke of ${POINTS} points (${ink.fed} moves fed): script per move event ${ms(perMove)} on average, ${ms(ink.lastListener)} over the last 20   target < ${MOVE_TARGET_MS} ms: ${perMove < MOVE_TARGET_MS && ink.lastListener < MOVE_TARGET_MS ? "met" : "MISSED"}`,
    );
    console.log(
      `    a move with the page's frames it lets through (drawing the stroke, painting): ${ms(ink.total)} (${ms(ink.floor)} without a stroke); 95th percentile ${ms(ink.p95)}, worst ${ms(ink.worst)}`,
    );
    console.log(`  shown at the end with ${ink.shownPoints} points; saved stroke keeps ${ink.kept} points`);
    await session.close();
    session = null;
  }
} finally {
  await peer?.close().catch(() => undefined);
  server?.close();
  await session?.close();
  await desktop.stop();
}
