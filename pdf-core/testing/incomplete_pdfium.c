/* Exports a single engine entry point and nothing else. */
void FPDF_InitLibrary(void) {}
