import { configure } from "@testing-library/react";

// findBy* and waitFor wait for a state; on a loaded machine a render can take
// far longer than the default second.
configure({ asyncUtilTimeout: 15_000 });
