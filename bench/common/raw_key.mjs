// A key pressed and let go over WebDriver, with nothing waited for after it:
// the benches time what follows from the moment the key is sent.

/** Sends `value` (a character or a WebDriver key code) down and up. */
export function pressKey(session, value) {
  return session.command("POST", "/actions", {
    actions: [
      {
        type: "key",
        id: "keyboard",
        actions: [
          { type: "keyDown", value },
          { type: "keyUp", value },
        ],
      },
    ],
  });
}
