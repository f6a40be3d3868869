// Panels that float over the page view and hide what lies under them carry
// this attribute: the view brings a search hit it shows clear of them.
export const COVERS_VIEW = "data-covers-view";
