// The dialogs over a tab: settings, keys, properties and the three Pages-mode
// dialogs (numbering, crop, watermark). A press outside a dialog closes it.
import { useT } from "../i18n";
import { modifierLabel, PropertiesDialog, SettingsDialog, ShortcutsDialog } from "../settings";
import { DialogOverlay } from "../kit";
import { useAppSettings } from "../settings/appSettings";
import {
  closeKeys,
  closePageDialog as closePageDialogAction,
  closeProperties,
  closeSettings,
  type PropertiesView,
} from "../workspace/frame";
import { pageSize } from "../workspace/selectors";
import { useFrame, useTab, useWorkspace } from "../workspace/useWorkspace";
import { CropDialog } from "./dialogs/CropDialog";
import { NumberingDialog } from "./dialogs/NumberingDialog";
import { WatermarkDialog } from "./dialogs/WatermarkDialog";
import { propertiesFacts } from "./properties";
import { shortcutGroups } from "./shortcuts";

export type UpdateProps = {
  version?: string;
  autoUpdate?: boolean;
  onAutoUpdate?: (on: boolean) => void;
  onCheckUpdates?: () => void;
  updateStatus?: string;
};

export function FrameDialogs({ update, onRecentChanged }: { update: UpdateProps; onRecentChanged: () => void }) {
  const t = useT();
  const ws = useWorkspace();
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

  const closePageDialog = () => ws.store.dispatch(closePageDialogAction);
  return (
    <>
      {settingsOpen && (
        <DialogOverlay onClose={() => ws.store.dispatch(closeSettings)}>
          <SettingsDialog
            {...settings}
            onRememberRecent={(on) => {
              settings.onRememberRecent(on);
              onRecentChanged();
            }}
            {...update}
            onClose={() => ws.store.dispatch(closeSettings)}
          />
        </DialogOverlay>
      )}
      {keysOpen && (
        <DialogOverlay onClose={() => ws.store.dispatch(closeKeys)}>
          <ShortcutsDialog groups={shortcutGroups(t, modifierLabel())} onClose={() => ws.store.dispatch(closeKeys)} />
        </DialogOverlay>
      )}
      {properties && (
        <DialogOverlay onClose={() => ws.store.dispatch(closeProperties)}>
          <Properties view={properties} onClose={() => ws.store.dispatch(closeProperties)} />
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
