// How the web view paints. Without a GPU the web engine's GPU painting runs
// on an emulated OpenGL (Mesa's llvmpipe), which costs every frame far more
// than painting on the CPU directly: scrolling, page jumps and the page
// grid's drag lose frames to it. Painting on the CPU is then the faster road.
#pragma once

#include <filesystem>

namespace tavorin::shell {

// The environment variable that makes the web engine paint on the CPU.
inline constexpr const char* kCpuPaintingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// True when `dri_folder` holds a GPU render node (an entry "renderD…"),
// which is what hardware OpenGL needs; false when the folder is missing.
bool has_gpu_render_node(const std::filesystem::path& dri_folder);

// Sets kCpuPaintingVariable when this machine has no GPU render node under
// /dev/dri, unless the variable is already set (any value is left alone).
// Runs before GTK starts, so the web engine's processes inherit it.
void choose_page_painting();

}  // namespace tavorin::shell
