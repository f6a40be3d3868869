// The object layer of one page of the tab's page view in edit mode: reads the
// page's groups, hidden objects and selection from the tab and hands the
// layer's moves and new boxes to the tab's live edits.
import { useCallback, useEffect } from "react";
import { hiddenAt, objectsAt } from "../workspace/selectors";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import type { ObjectGroup } from "./grouping";
import { ObjectLayer } from "./ObjectLayer";

type Props = {
  position: number;
  paper: { width: number; height: number };
  scale: number;
  theta: number;
  unrotated: { width: number; height: number };
};

export function PageObjectLayer({ position, paper, scale, theta, unrotated }: Props) {
  const ws = useWorkspace();
  const objects = useTab((s) => objectsAt(s, position));
  const hidden = useTab((s) => hiddenAt(s, position));
  const selected = useTab((s) =>
    s.selected?.kind === "object" && s.selected.page === position ? s.selected.index : null,
  );
  // The groups change with the "Контуры" switch as well as with the records.
  useTab((s) => s.contours);

  useEffect(() => {
    if (!objects) void ws.needObjects(position);
  }, [ws, objects, position]);

  // The groups are cached by the tab per object list.
  const groups = objects ? (ws.groupsAt(position) as ObjectGroup[]) : NO_GROUPS;
  const onSelect = useCallback((first: number | null) => void ws.selectObject(position, first), [ws, position]);
  const onMove = useCallback(
    (first: number, dx: number, dy: number) => void ws.moveObject(position, first, dx, dy),
    [ws, position],
  );
  const onTransform = useCallback(
    (first: number, x: number, y: number, width: number, height: number) =>
      void ws.transformObject(position, first, x, y, width, height),
    [ws, position],
  );

  return (
    <ObjectLayer
      groups={groups}
      paper={paper}
      pageWidthPt={unrotated.width}
      pageHeightPt={unrotated.height}
      rotationDeg={theta}
      scale={scale}
      selected={selected}
      hidden={hidden}
      onSelect={onSelect}
      onMove={onMove}
      onTransform={onTransform}
    />
  );
}

const NO_GROUPS: ObjectGroup[] = [];
