// The root of the page until the document workspace arrives: the product
// name and the running version.
import { useEffect, useState } from "react";
import { getVersion } from "../bridge";

export function App() {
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
  return (
    <main className="start">
      <h1>TavorinPDF</h1>
      {version && <p className="start-version">{version}</p>}
    </main>
  );
}
