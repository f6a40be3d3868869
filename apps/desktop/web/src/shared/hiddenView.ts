// A scrolling view inside a tab that has been put away is not displayed,
// and WebKit may still send it a scroll event, reading an offset of 0 that
// is not where the reader is. The offset comes back when the tab is shown.

/** Whether `element` is not displayed (false where the browser cannot tell). */
export const hiddenView = (element: Element): boolean => element.checkVisibility?.() === false;
