// Files on their way to tabs: pictures turned into PDF files, the merge
// question, and the lists of files waiting for the tabs to open them. Every
// intake waits for the one before it, so no question is lost to another.
import { useCallback, useRef, useState } from "react";
import { invokeCommand, PdfEngineError } from "../engine";
import { loadSetting, storeSetting } from "../settings";
import {
  convertPictures,
  createQueue,
  prepareIntake,
  type FailedPicture,
  type IntakeResult,
  type MergeAnswer,
} from "./intake";

type PendingQuestion = { paths: string[]; resolve: (answer: MergeAnswer | null) => void };

export function useIntake() {
  const [batches, setBatches] = useState<IntakeResult[]>([]);
  const [question, setQuestion] = useState<PendingQuestion | null>(null);
  const [failed, setFailed] = useState<FailedPicture[]>([]);
  const enqueue = useRef(createQueue()).current;
  // The picture each PDF made here was made of, for the life of the window: tabs name the document after it.
  const pictures = useRef(new Map<string, string>()).current;
  const pictureOf = useCallback((path: string) => pictures.get(path), [pictures]);

  const превратить = useCallback(
    async (paths: string[]) => {
      const result = await convertPictures(
        paths,
        (path) => invokeCommand("image_to_pdf", { path }),
        (error) => PdfEngineError.fromWire(error).message,
      );
      setFailed(result.failed);
      for (const [made, picture] of result.pictures) pictures.set(made, picture);
      return result.paths;
    },
    [pictures],
  );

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

  /** Files from the desktop: once prepared, they wait for new tabs. */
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

  /** Files a tab wants opened in new tabs, prepared the same way. */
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

  const onDroppedHandled = useCallback(() => setBatches((waiting) => waiting.slice(1)), []);
  const closeFailed = () => setFailed([]);

  return {
    /** The files the tabs are to open next, or null. */
    head: batches[0] ?? null,
    onDroppedHandled,
    intake,
    превратить,
    pictureOf,
    подготовить,
    question,
    answerQuestion,
    failed,
    closeFailed,
  };
}
