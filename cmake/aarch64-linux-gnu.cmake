# Cross build for ARM64 desktops from an x86-64 Debian machine. The target's
# libraries come from Debian's multiarch packages (qtbase5-dev:arm64 and the
# like, installed by scripts/install-deps.sh --test), so the search covers /
# with the aarch64-linux-gnu library directories as well as the cross
# toolchain's own root. moc, uic and rcc stay the native ones.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# -L / and not the cross root: with libc6:arm64 installed, the cross root's
# loader meets the multiarch libc and programs spin at full CPU.
set(CMAKE_CROSSCOMPILING_EMULATOR "qemu-aarch64;-L;/")
