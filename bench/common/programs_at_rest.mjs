// Waiting until the programs of a benchmark's desktop are at rest: a viewer
// whose page is painted may still work for seconds (pages rendered ahead,
// text laid out, memory given back), and the program measured next would
// share the machine with it.
import { readdirSync, readFileSync } from "node:fs";

/** CPU time in clock ticks (user and system) of each process, by pid, with its parent. */
function processes() {
  const all = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      // The command name is in parentheses and may hold spaces and ")": read after its last ")".
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      all.set(Number(name), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // Ended meanwhile.
    }
  }
  return all;
}

/** The CPU ticks used so far by `roots` and every process under them. */
function ticksUnder(roots) {
  const all = processes();
  const children = new Map();
  for (const [pid, { parent }] of all) {
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(pid);
  }
  let ticks = 0;
  const stack = [...roots];
  while (stack.length > 0) {
    const pid = stack.pop();
    ticks += all.get(pid)?.ticks ?? 0;
    stack.push(...(children.get(pid) ?? []));
  }
  return ticks;
}

const TICK_MS = 10; // USER_HZ is 100 on Linux
const WINDOW_MS = 300;
/** At rest: under a tenth of one core over the window. */
const REST_TICKS = Math.floor((WINDOW_MS * 0.1) / TICK_MS);

/**
 * Waits until `desktop`'s programs (its display, bus, drivers and all they
 * started) use under a tenth of a core for 300 ms, at most `limit` ms;
 * answers the ms waited, or -1 when they never rested.
 */
export async function programsAtRest(desktop, limit = 30_000) {
  const roots = desktop.children.map((child) => child.pid).filter((pid) => pid !== undefined);
  const started = Date.now();
  let before = ticksUnder(roots);
  for (;;) {
    await new Promise((done) => setTimeout(done, WINDOW_MS));
    const now = ticksUnder(roots);
    if (now - before <= REST_TICKS) return Date.now() - started;
    if (Date.now() - started > limit) return -1;
    before = now;
  }
}
