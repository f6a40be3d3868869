// Running a script in the page of the real application and waiting for what it answers.

/**
 * A function that runs an async function body in `session`'s page to its end
 * and yields its answer (or throws what it threw). The body is started, then
 * its answer polled for: one WebDriver call gives up after 30 s, and a
 * loaded machine is slow. `args` reach the body as `arguments`.
 */
export function pageScript(session, limit = 600_000) {
  return async (body, ...args) => {
    await session.execute(
      `window.__answer = null;
      (async () => { ${body} })().then((value) => (window.__answer = { value }), (thrown) => (window.__answer = { thrown: String(thrown) }));
      return 1;`,
      ...args,
    );
    const answer = await session.waitFor("return window.__answer;", limit);
    if ("thrown" in answer) throw new Error(`in the page: ${answer.thrown}`);
    return answer.value;
  };
}
