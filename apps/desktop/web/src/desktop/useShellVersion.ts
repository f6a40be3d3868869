// The program's version as the shell tells it, and the self-test the shell
// asks for (under --selftest) once the page is up.
import { useEffect, useState } from "react";
import { getVersion } from "../bridge";
import { invokeCommand, type NativeEngine } from "../engine";
import { ThumbnailRenderer, thumbKey } from "../sidebar";
import { runSelfTest } from "./selfTest";

/** The version, "" until the shell answers. */
export function useShellVersion(): string {
  const [version, setVersion] = useState("");
  useEffect(() => {
    let live = true;
    getVersion().then(
      (value) => live && setVersion(value),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return version;
}

/** Runs the self-test on `engine` when the shell says it is enabled. */
export function useSelfTestWhenAsked(engine: NativeEngine): void {
  useEffect(() => {
    let live = true;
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
}
