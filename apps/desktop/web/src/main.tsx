// The page's entry: error capture and the shell bridge first, then the root.
import { createRoot } from "react-dom/client";
import { installBridge, installErrorCapture } from "./bridge";
import { App } from "./app/App";
import "./styles/app.css";

installErrorCapture();
installBridge();

const root = document.getElementById("root");
if (root) createRoot(root).render(<App />);
