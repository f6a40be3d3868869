// The page's entry: error capture and the shell bridge first, the request
// for files handed to the window meanwhile, then the root.
import { createRoot } from "react-dom/client";
import { installBridge, installErrorCapture } from "./bridge";
import { App } from "./app/App";
import { askPendingFilesEarly } from "./desktop/pendingFiles";
import { trackInputModality } from "./frame/inputModality";
import "./styles/app.css";

installErrorCapture();
installBridge();
askPendingFilesEarly();
trackInputModality();

const root = document.getElementById("root");
if (root) createRoot(root).render(<App />);
