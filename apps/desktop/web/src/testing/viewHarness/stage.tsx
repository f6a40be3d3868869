// The view harness's entry, built apart from the page into one script
// (vite.harness.config.ts). An end-to-end test runs it in the real window:
// it takes the shell's calls over, puts its own root where the page's was
// (the page's style sheet stays) and shows the harness there.
import { createRoot } from "react-dom/client";
import { installBridge } from "../../bridge";
import { ViewHarness } from "./ViewHarness";

installBridge();
const stage = document.createElement("div");
// The page's id, so the style sheet sizes it as it sizes the page.
stage.id = "root";
const page = document.getElementById("root");
if (page) page.replaceWith(stage);
else document.body.append(stage);
createRoot(stage).render(<ViewHarness />);
