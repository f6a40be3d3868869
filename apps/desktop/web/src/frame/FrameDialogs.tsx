// The dialogs over a tab: settings, keys, properties and the three Pages-mode
// dialogs (numbering, crop, watermark). A press outside a dialog closes it.
import { useAppSettings } from "../desktop/appSettings";
import { DialogOverlay, PropertiesDialog, SettingsDialog, ShortcutsDialog } from "../settings";
import { CropDialog } from "../workspace/dialogs/CropDialog";
import { NumberingDialog } from "../workspace/dialogs/NumberingDialog";
import { WatermarkDialog } from "../workspace/dialogs/WatermarkDialog";
import { pageSize } from "../workspace/selectors";
import { useTab, useWorkspace } from "../workspace/useWorkspace";
import { setFrame, useFrame, useFrameStore, type PropertiesView } from "./frameState";
import { propertiesFacts } from "./properties";

export type UpdateProps = {
  version?: string;
  autoUpdate?: boolean;
  onAutoUpdate?: (on: boolean) => void;
  onCheckUpdates?: () => void;
  updateStatus?: string;
};

export function FrameDialogs({ update, onRecentChanged }: { update: UpdateProps; onRecentChanged: () => void }) {
  const ws = useWorkspace();
  const frame = useFrameStore();
  const settings = useAppSettings();
  const settingsOpen = useFrame((s) => s.settingsOpen);
  const keysOpen = useFrame((s) => s.keysOpen);
  const properties = useFrame((s) => s.properties);
  const pageDialog = useFrame((s) => s.pageDialog);
  const numbering = useTab((s) => s.numbering);
  const crop = useTab((s) => s.crop);
  const watermark = useTab((s) => s.watermark);
  const busy = useTab((s) => s.busy);
  const pageCount = useTab((s) => s.lists.pages.length);
  const pageWidth = useTab((s) => pageSize(s, s.current).width);
  const pageHeight = useTab((s) => pageSize(s, s.current).height);

  const closePageDialog = () => setFrame(frame, { pageDialog: null });
  return (
    <>
      {settingsOpen && (
        <DialogOverlay onClose={() => setFrame(frame, { settingsOpen: false })}>
          <SettingsDialog
            {...settings}
            onRememberRecent={(on) => {
              settings.onRememberRecent(on);
              onRecentChanged();
            }}
            {...update}
            onClose={() => setFrame(frame, { settingsOpen: false })}
          />
        </DialogOverlay>
      )}
      {keysOpen && (
        <DialogOverlay onClose={() => setFrame(frame, { keysOpen: false })}>
          <ShortcutsDialog onClose={() => setFrame(frame, { keysOpen: false })} />
        </DialogOverlay>
      )}
      {properties && (
        <DialogOverlay onClose={() => setFrame(frame, { properties: null })}>
          <Properties view={properties} onClose={() => setFrame(frame, { properties: null })} />
        </DialogOverlay>
      )}
      {pageDialog === "numbering" && (
        <DialogOverlay onClose={closePageDialog}>
          <NumberingDialog
            numbering={numbering}
            pageCount={pageCount}
            onChange={ws.setNumbering}
            onClose={closePageDialog}
          />
        </DialogOverlay>
      )}
      {pageDialog === "crop" && (
        <DialogOverlay onClose={closePageDialog}>
          <CropDialog
            crop={crop}
            pageCount={pageCount}
            page={{ width: pageWidth, height: pageHeight }}
            onChange={ws.setCrop}
            onClose={closePageDialog}
          />
        </DialogOverlay>
      )}
      {pageDialog === "watermark" && (
        <DialogOverlay onClose={closePageDialog}>
          <WatermarkDialog
            watermark={watermark}
            busy={busy}
            onApply={(draft) => {
              closePageDialog();
              void ws.applyWatermark(draft);
            }}
            onRemove={ws.removeWatermark}
            onClose={closePageDialog}
          />
        </DialogOverlay>
      )}
    </>
  );
}

function Properties({ view, onClose }: { view: PropertiesView; onClose: () => void }) {
  const documents = useTab((s) => s.documents);
  const pages = useTab((s) => s.lists.pages);
  const current = useTab((s) => s.current);
  const state = useWorkspace().store.get();
  const facts = propertiesFacts({ ...state, documents, lists: { ...state.lists, pages }, current }, view);
  return <PropertiesDialog {...facts} onClose={onClose} />;
}
