/*
 * Runs a table of OpenGL renderer names through isSoftwareRasteriser and expects true where the
 * CPU draws the picture.
 */
#include "hosts/desktop/sdl_gl_probe.h"

#include <gtest/gtest.h>

namespace orbiline::desktop {
namespace {

TEST(OpenGlProbe, SoftwareRasterisersAreToldFromGraphicsCards) {
  // The letters LLVM alone must not decide: the Radeon and SVGA3D names hold them and expect
  // false. llvmpipe does decide, wherever it stands and in either case, as the Gallium and virgl
  // rows show.
  const struct {
    const char* renderer;
    bool software;
  } table[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", true},
      {"softpipe", true},
      {"Mesa DRI Intel(R) HD Graphics 620 (KBL GT2)", false},
      {"Software Rasterizer", true},
      {"swrast", true},
      {"D3D12 (Microsoft Basic Render Driver)", true},
      {"GDI Generic", true},
      {"Apple Software Renderer", true},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"Mali-G52 (Panfrost)", false},
      {"virgl (LLVMPIPE (LLVM 15.0.6, 256 bits))", true},  // a VM's card drawn by the host's CPU
      {"SVGA3D; build: RELEASE;  LLVM;", false},
  };
  for (const auto& row : table) {
    EXPECT_EQ(isSoftwareRasteriser(row.renderer), row.software) << row.renderer;
  }
}

}  // namespace
}  // namespace orbiline::desktop
