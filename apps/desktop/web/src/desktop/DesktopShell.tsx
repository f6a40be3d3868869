// The page's root: the engine and the signature store, the version, the
// self-test, files from the desktop (dialogs, drops, the command line, a
// second launch), the merge question, pictures turned into PDF files, the
// window title and closing the window while some tab holds unsaved work.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { TabBatchPanel } from "../batch";
import { describe, getCurrentWebview, getCurrentWindow, getVersion, listen, OPEN_FILES_EVENT } from "../bridge";
import { invokeCommand, NativeEngine, PdfEngineError, SignatureStore } from "../engine";
import { LangContext, translator, type Translate } from "../i18n";
import { ThumbnailRenderer, thumbKey } from "../sidebar";
import type { BatchActions } from "../batch";
import { shellFileExists } from "../workspace/shellServices";
import { loadSetting, storeSetting } from "../settings";
import { AppSettingsContext, useAppSettingsState } from "../settings/appSettings";
import { FailedPictures } from "./FailedPictures";
import {
  convertPictures,
  createQueue,
  isAcceptedPath,
  prepareIntake,
  type FailedPicture,
  type IntakeResult,
  type MergeAnswer,
} from "./intake";
import { MergeQuestion } from "./MergeQuestion";
import { takePendingFiles } from "./pendingFiles";
import { createPickers } from "./pickers";
import { runSelfTest } from "./selfTest";
import { isUpdateCheckKey } from "./updateKey";
import { UpdateBar } from "./UpdateBar";
import { UpdateNotice } from "./UpdateNotice";
import { shellUpdater } from "./updaterPort";
import { useUpdates } from "./useUpdates";
import { WorkspaceTabs } from "./WorkspaceTabs";
import "../styles/desktop.css";

type PendingQuestion = { paths: string[]; resolve: (answer: MergeAnswer | null) => void };

const subtitle = (t: Translate) => t("Для Linux · нативное ядро, файл читается с диска по мере надобности");

function logLine(line: string): void {
  invokeCommand("write_diagnostic", { line }).catch(() => undefined);
}

export function DesktopShell() {
  const settings = useAppSettingsState();
  const engine = useMemo(() => new NativeEngine(), []);
  const signatureStore = useMemo(() => new SignatureStore(), []);
  const [version, setVersion] = useState("");
  const [batches, setBatches] = useState<IntakeResult[]>([]);
  const [question, setQuestion] = useState<PendingQuestion | null>(null);
  const [failed, setFailed] = useState<FailedPicture[]>([]);
  const pickers = useMemo(() => createPickers(translator(settings.lang)), [settings.lang]);

  // Every intake waits for the one before it: no question is lost to another.
  const enqueue = useRef(createQueue()).current;

  const превратить = useCallback(async (paths: string[]) => {
    const result = await convertPictures(
      paths,
      (path) => invokeCommand("image_to_pdf", { path }),
      (error) => PdfEngineError.fromWire(error).message,
    );
    setFailed(result.failed);
    return result.paths;
  }, []);

  const prepare = useCallback(
    (paths: readonly string[]) =>
      enqueue(() =>
        prepareIntake(paths, {
          storedAnswer: () => loadSetting("dropAnswer"),
          ask: (asked) => new Promise((resolve) => setQuestion({ paths: [...asked], resolve })),
          convert: (list) => превратить([...list]),
        }),
      ),
    [enqueue, превратить],
  );

  const intake = useCallback(
    (paths: string[]) => {
      if (paths.length === 0) return;
      void prepare(paths).then(
        (result) => result && setBatches((waiting) => [...waiting, result]),
        (error) => console.error("[Tavorin] файлы не открылись:", error),
      );
    },
    [prepare],
  );

  const подготовить = useCallback(
    async (paths: string[]) => {
      const result = await prepare(paths);
      return result && { пути: result.paths, вместе: result.together };
    },
    [prepare],
  );

  const answerQuestion = (answer: MergeAnswer | null, remember: boolean) => {
    if (!question) return;
    if (answer && remember) storeSetting("dropAnswer", answer === "together" ? "вместе" : "порознь");
    setQuestion(null);
    question.resolve(answer);
  };

  // 1, 2: the version and the self-test.
  useEffect(() => {
    let live = true;
    getVersion().then(
      (value) => live && setVersion(value),
      () => undefined,
    );
    invokeCommand("selftest_enabled", {}).then(
      (on) =>
        live &&
        on === true &&
        void runSelfTest({ engine, thumbnails: { make: () => new ThumbnailRenderer(), key: thumbKey } }),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [engine]);

  // 4: files handed over before the page was ready, then on every hand-over.
  useEffect(() => {
    let gone = false;
    let stop: (() => void) | null = null;
    const take = () =>
      takePendingFiles().then(
        (paths) => !gone && intake(paths),
        () => undefined,
      );
    void take().then(() =>
      listen(OPEN_FILES_EVENT, () => void take()).then(
        (unlisten) => (gone ? unlisten() : (stop = unlisten)),
        () => undefined,
      ),
    );
    return () => {
      gone = true;
      stop?.();
    };
  }, [intake]);

  // 5: files dropped on the window.
  useEffect(() => {
    let gone = false;
    let stop: (() => void) | null = null;
    getCurrentWebview()
      .onDragDropEvent(({ payload }) => {
        if (payload.type !== "drop") return;
        intake(payload.paths.filter(isAcceptedPath));
      })
      .then(
        (unlisten) => (gone ? unlisten() : (stop = unlisten)),
        () => undefined,
      );
    return () => {
      gone = true;
      stop?.();
    };
  }, [intake]);

  // 6: closing the window asks about unsaved work first.
  const dirty = useRef(false);
  const guard = useRef<(() => Promise<boolean>) | null>(null);
  const guarding = useRef(false);
  useEffect(() => {
    let gone = false;
    let stop: (() => void) | null = null;
    const window = getCurrentWindow();
    window
      .onCloseRequested(async (event) => {
        if (!dirty.current) return;
        event.preventDefault();
        if (guarding.current) return; // one question per close request
        guarding.current = true;
        try {
          const mayClose = guard.current ? await guard.current() : true;
          if (!mayClose) return;
          dirty.current = false;
          try {
            await window.destroy();
          } catch (error) {
            dirty.current = true;
            logLine("закрытие: destroy не удалось: " + describe(error));
          }
        } finally {
          guarding.current = false;
        }
      })
      .then(
        (unlisten) => (gone ? unlisten() : (stop = unlisten)),
        () => undefined,
      );
    return () => {
      gone = true;
      stop?.();
    };
  }, []);

  // Updates: installing asks about unsaved work first, like closing.
  const updater = useMemo(() => shellUpdater(), []);
  const mayLeave = useCallback(async () => {
    if (!dirty.current) return true;
    const mayClose = guard.current ? await guard.current() : true;
    if (mayClose) dirty.current = false;
    return mayClose;
  }, []);
  const updates = useUpdates(updater, mayLeave, translator(settings.lang));
  const logVersion = useCallback((line: string) => logLine("версия: " + line), []);

  // The update check on demand.
  const manualUpdateCheck = useRef<(() => void) | null>(null);
  manualUpdateCheck.current = updates.checkNow;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isUpdateCheckKey(event) || !manualUpdateCheck.current) return;
      event.preventDefault();
      manualUpdateCheck.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // The window opens titled with the product name: that title is not set again.
  const shownTitle = useRef("TavorinPDF");
  const onTitleChange = useCallback((title: string) => {
    if (title === shownTitle.current) return;
    shownTitle.current = title;
    getCurrentWindow()
      .setTitle(title)
      .catch(() => undefined);
  }, []);
  const onDirtyChange = useCallback((flag: boolean) => {
    dirty.current = flag;
  }, []);
  const onCloseGuardChange = useCallback((next: () => Promise<boolean>) => {
    guard.current = next;
  }, []);
  const onDroppedHandled = useCallback(() => setBatches((waiting) => waiting.slice(1)), []);

  const renderBatch = useCallback(
    (actions: BatchActions) => <TabBatchPanel engine={engine} {...pickers} fileExists={shellFileExists} {...actions} />,
    [engine, pickers],
  );

  const head = batches[0] ?? null;
  return (
    <AppSettingsContext.Provider value={settings}>
      <LangContext.Provider value={settings.lang}>
        <div className="desktop-shell">
          <div className="desktop-shell-main">
            <WorkspaceTabs
              engine={engine}
              signatureStore={signatureStore}
              {...pickers}
              превратить={превратить}
              подготовить={подготовить}
              droppedPaths={head ? head.paths : null}
              droppedTogether={head ? head.together : false}
              onDroppedHandled={onDroppedHandled}
              onTitleChange={onTitleChange}
              onDirtyChange={onDirtyChange}
              onCloseGuardChange={onCloseGuardChange}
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
          {question && <MergeQuestion paths={question.paths} onAnswer={answerQuestion} />}
          {failed.length > 0 && <FailedPictures failed={failed} onClose={() => setFailed([])} />}
        </div>
      </LangContext.Provider>
    </AppSettingsContext.Provider>
  );
}
