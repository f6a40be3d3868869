// Following a link of a page: a page target goes to that document's page in
// the plan, an address goes to the system when the link rule accepts it.
import type { LinkTarget } from "../engine";
import { message, type Message } from "../i18n";
import { safeLinkUrl } from "../view/links";
import { goToPage } from "../workspace/navigation";
import { setStatus } from "../workspace/state";
import type { FrameTools } from "./keyActions";
import { planPositionOf } from "./planPositions";

export async function followLink(
  tools: FrameTools,
  openExternal: ((url: string) => Promise<void>) | undefined,
  documentId: number,
  target: LinkTarget,
): Promise<void> {
  const { ws } = tools;
  const say = (status: Message) => ws.store.dispatch(setStatus, status);
  if (target.kind === "page") {
    const position = planPositionOf(ws.store.get().lists.pages, documentId, target.page);
    if (position < 0) return say("Страницы, на которую ведёт ссылка, в документе больше нет");
    return ws.store.dispatch(goToPage, position);
  }
  const address = safeLinkUrl(target.uri);
  if (!address || !openExternal) return say(message("Такие ссылки не открываются: {uri}", { uri: target.uri }));
  try {
    await openExternal(address);
  } catch {
    say("Не удалось открыть ссылку");
  }
}
