// The page's root: the engine and the signature store, the version, the
// self-test, files from the desktop (dialogs, drops, the command line, a
// second launch), the merge question, pictures turned into PDF files, the
// window title and closing the window while some tab holds unsaved work.
import { useCallback, useMemo, useState } from "react";
import { TabBatchPanel } from "../batch";
import { invokeCommand, NativeEngine, SignatureStore } from "../engine";
import { LangContext, translator, type Message, type Translate } from "../i18n";
import type { BatchActions } from "../batch";
import { shellFileExists } from "../workspace/shellServices";
import { AppSettingsContext, useAppSettingsState } from "../settings/appSettings";
import { FailedPictures } from "./FailedPictures";
import { MergeQuestion } from "./MergeQuestion";
import { createPickers } from "./pickers";
import { UpdateBar } from "./UpdateBar";
import { UpdateNotice } from "./UpdateNotice";
import { shellUpdater } from "./updaterPort";
import { useDroppedFiles, useHandedOverFiles } from "./useDesktopFiles";
import { useIntake } from "./useIntake";
import { useSelfTestWhenAsked, useShellVersion } from "./useShellVersion";
import { useUnsavedWorkGuard } from "./useUnsavedWorkGuard";
import { useUpdateCheckKey } from "./useUpdateCheckKey";
import { useUpdates } from "./useUpdates";
import { useWindowTitle } from "./useWindowTitle";
import { WorkspaceTabs } from "./WorkspaceTabs";
import "../styles/desktop.css";

const subtitle = (t: Translate) => t("Для Linux · нативное ядро, файл читается с диска по мере надобности");

function logLine(line: string): void {
  invokeCommand("write_diagnostic", { line }).catch(() => undefined);
}

export function DesktopShell() {
  const settings = useAppSettingsState();
  const engine = useMemo(() => new NativeEngine(), []);
  const signatureStore = useMemo(() => new SignatureStore(), []);
  const pickers = useMemo(() => createPickers(translator(settings.lang)), [settings.lang]);
  const version = useShellVersion();
  useSelfTestWhenAsked(engine);

  const files = useIntake();
  // Files whose own tabs went because nothing in them opened.
  const [unopened, setUnopened] = useState<readonly Message[]>([]);
  const onUnopened = useCallback((lines: readonly Message[]) => setUnopened((shown) => [...shown, ...lines]), []);
  useHandedOverFiles(files.intake);
  useDroppedFiles(files.intake);

  const guard = useUnsavedWorkGuard(logLine);
  const onTitleChange = useWindowTitle();

  // Updates: installing asks about unsaved work first, like closing.
  const updater = useMemo(() => shellUpdater(), []);
  const updates = useUpdates(updater, guard.mayLeave, translator(settings.lang));
  const logVersion = useCallback((line: string) => logLine("версия: " + line), []);
  useUpdateCheckKey(updates.checkNow);

  const renderBatch = useCallback(
    (actions: BatchActions) => <TabBatchPanel engine={engine} {...pickers} fileExists={shellFileExists} {...actions} />,
    [engine, pickers],
  );

  const { head, question, failed } = files;
  return (
    <AppSettingsContext.Provider value={settings}>
      <LangContext.Provider value={settings.lang}>
        <div className="desktop-shell">
          <div className="desktop-shell-main">
            <WorkspaceTabs
              engine={engine}
              signatureStore={signatureStore}
              {...pickers}
              превратить={files.превратить}
              pictureOf={files.pictureOf}
              подготовить={files.подготовить}
              droppedPaths={head ? head.paths : null}
              droppedTogether={head ? head.together : false}
              onDroppedHandled={files.onDroppedHandled}
              onTitleChange={onTitleChange}
              onDirtyChange={guard.onDirtyChange}
              onCloseGuardChange={guard.onCloseGuardChange}
              onUnopened={onUnopened}
              version={version}
              subtitle={subtitle}
              autoUpdate={updates.autoUpdate}
              onAutoUpdate={updates.onAutoUpdate}
              onCheckUpdates={updates.onCheckUpdates}
              updateStatus={updates.updateStatus}
              renderBatch={renderBatch}
            />
          </div>
          <div className="update-bars">
            <UpdateNotice version={version} log={logVersion} />
            <UpdateBar
              итог={updates.result}
              ход={updates.progress}
              onClose={updates.closeBar}
              onRestart={updates.install}
            />
          </div>
          {question && <MergeQuestion paths={question.paths} onAnswer={files.answerQuestion} />}
          {(failed.length > 0 || unopened.length > 0) && (
            <FailedPictures
              failed={failed}
              unopened={unopened}
              onClose={() => {
                files.closeFailed();
                setUnopened([]);
              }}
            />
          )}
        </div>
      </LangContext.Provider>
    </AppSettingsContext.Provider>
  );
}
