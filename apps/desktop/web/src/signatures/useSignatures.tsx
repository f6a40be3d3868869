// The signature glue of a tab's frame: the library loaded when an engine and
// a store are there, the popover, and the stamp layer of a page.
import { useEffect, useMemo } from "react";
import type { NativeEngine, SignatureStore } from "../engine";
import { useStore } from "../shared/store";
import type { PageLayerContext } from "../view/pageItemProps";
import { closeSignaturePopover } from "../workspace/frame";
import { selectedIndex, selectMark } from "../workspace/selection";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import { errorLine } from "../workspace/context";
import { SignaturePanel } from "./SignaturePanel";
import { tabSignatures } from "./signatureOps";
import { StampLayer } from "./StampLayer";
import "../styles/signatures-forms.css";

/** Loads the library into the tab once per engine and store, and keeps unused hidden pictures out of the backend. */
export function useSignatureLibrary(engine: NativeEngine | null | undefined, store: SignatureStore | undefined): void {
  const actions = tabSignatures(useWorkspace());
  useEffect(() => {
    if (engine && store) void actions.loadLibrary();
  }, [actions, engine, store]);
  // Pictures dropped from the history as it moves on leave the backend's set.
  const history = useTab((s) => s.history);
  useEffect(() => {
    void actions.sweep();
  }, [actions, history]);
}

/** The popover under the toolbar's "Подписи" button. */
export function SignaturePopover({ engine }: { engine?: NativeEngine | null }) {
  const ws = useWorkspace();
  const actions = tabSignatures(ws);
  const all = useTab((s) => s.signatures);
  const active = useTab((s) => s.pendingSignature);
  const shown = useMemo(() => all.filter((entry) => !entry.hidden), [all]);
  return (
    <div className="sig-popover">
      <SignaturePanel
        engine={engine}
        signatures={shown}
        onAdd={actions.add}
        onRemove={(id) => void actions.remove(id)}
        active={active}
        onActivate={(id) => {
          actions.activate(id);
          // Choosing a signature closes the popover: the next click places it.
          if (id !== null) ws.store.dispatch(closeSignaturePopover);
        }}
        describe={errorLine}
      />
    </div>
  );
}

/** The stamps of the page in `context`, for the page view's layer slot. */
export function PageStamps({ context }: { context: PageLayerContext }) {
  const ws = useWorkspace();
  const actions = tabSignatures(ws);
  const lists = useStore(ws.store, (s) => s.lists);
  const signatures = useStore(ws.store, (s) => s.signatures);
  const selected = useStore(ws.store, (s) => selectedIndex(s.selected, "stamp"));
  const tool = useStore(ws.store, (s) => s.tool);
  const mode = useStore(ws.store, (s) => s.mode);
  const key = lists.pages[context.index]?.key;
  const here = useMemo(() => {
    const out: Array<readonly [(typeof lists.stamps)[number], number]> = [];
    lists.stamps.forEach((stamp, i) => {
      if (stamp.pageKey === key) out.push([stamp, i]);
    });
    return out;
  }, [lists, key]);
  if (here.length === 0) return null;
  return (
    <StampLayer
      stamps={here}
      signatures={signatures}
      paper={context.paper}
      shown={{ width: context.shownWidthPt, height: context.shownHeightPt }}
      selected={selected}
      tool={tool}
      editable={mode === "annotate"}
      onSelect={(index) => ws.store.dispatch(selectMark, { kind: "stamp", index })}
      onMove={actions.moveStamp}
      onResize={actions.resizeStamp}
      onEditText={actions.editText}
    />
  );
}
