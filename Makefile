# Thin front for CMake + Ninja. `make` builds the three programs in build/; `make test` is what
# CI runs. `make demo` and `make test` first install what a fresh Debian machine lacks for them
# (tools/install-build-deps.sh: as root it installs, as another user it names the apt-get line).
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_COVERAGE_BUILD ?= build-fuzz-coverage
BENCH_BUILD ?= build-bench
WINDOWS_BUILD ?= build-windows
JOBS       ?= $(shell nproc)
# Warnings as errors in the builds a user makes (`make`, `make windows`, `make arm64`, ...):
# off, so that a newer compiler's new warning does not stop the build of a working program.
# The test builds (`make test` and every suite in it) always turn them on.
WERROR     ?= OFF
PREFIX     ?= /usr/local
FUZZ_SMOKE_SECONDS ?= 7
FUZZ_SMOKE_SEED ?= 1
FUZZ_SECONDS ?= 180

CMAKE_CONFIGURE = cmake -G Ninja
# A tree's first configure, by a target that builds programs: no tests (so no GoogleTest).
PROGRAM_OPTIONS = -DVELDIR_WERROR=$(WERROR) -DVELDIR_TESTS=OFF
# Each test target configures its tree again with these: the tests, warnings as errors.
TEST_OPTIONS = -DVELDIR_WERROR=ON -DVELDIR_TESTS=ON
DEPS = bash tools/install-build-deps.sh

# The Windows cross build: Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix) and Wine (wine64).
MINGW_CXX ?= x86_64-w64-mingw32-g++-posix
WINE ?= $(firstword $(wildcard /usr/lib/wine/wine64) $(shell command -v wine64 wine 2>/dev/null))
WINDOWS_TESTS := $(if $(and $(shell command -v $(MINGW_CXX) 2>/dev/null),$(WINE)),test-windows)

# The Linux cross builds, each in build-<arch>/ with Debian's cross compiler
# (cmake/<triplet>.cmake), its programs run under QEMU's user-mode emulation (qemu-user):
# arm64 and armhf (the Raspberry Pi's 64-bit and 32-bit systems) with their unit suites and
# the cross-check, s390x (big-endian) with the cross-check alone.
CROSS_ARCHES := arm64 armhf s390x
triplet_arm64 := aarch64-linux-gnu
triplet_armhf := arm-linux-gnueabihf
triplet_s390x := s390x-linux-gnu
qemu_arm64 := qemu-aarch64
qemu_armhf := qemu-arm
qemu_s390x := qemu-s390x
unit_suites_arm64 := ON
unit_suites_armhf := ON
unit_suites_s390x := OFF
# What the s390x cross-check runs; the ARM trees build everything (suites, package).
cross_check_targets_s390x := --target veldir veldir-explain
# cross_ready ARCH: non-empty where the compiler and QEMU are installed, and GoogleTest's
# sources where the tree builds unit suites.
cross_ready = $(and $(shell command -v $(triplet_$(1))-g++ 2>/dev/null),\
  $(shell command -v $(qemu_$(1)) $(qemu_$(1))-static 2>/dev/null),\
  $(if $(filter ON,$(unit_suites_$(1))),$(wildcard /usr/src/googletest/CMakeLists.txt),yes))
CROSS_TESTS := $(foreach arch,$(CROSS_ARCHES),$(if $(call cross_ready,$(arch)),test-$(arch)))
CROSS_LEFT_OUT := $(filter-out $(CROSS_TESTS),$(addprefix test-,$(CROSS_ARCHES)))

.PHONY: all test test-suites unit-test asan-test windows test-windows demo bench fuzz fuzz-smoke \
        fuzz-coverage \
        install uninstall package package-windows format clean \
        $(CROSS_ARCHES) $(addprefix test-,$(CROSS_ARCHES)) package-arm64 package-armhf

# The programs (veldir, veldir-explain, veldir-board) and the manual pages: the CMake target
# veldir_programs, whatever else the tree was configured to build.
all: $(BUILD)/build.ninja
	cmake --build "$(BUILD)" -j $(JOBS) --target veldir_programs

$(BUILD)/build.ninja:
	@$(DEPS) --check build
	$(CMAKE_CONFIGURE) -S . -B "$(BUILD)" -DCMAKE_BUILD_TYPE=RelWithDebInfo $(PROGRAM_OPTIONS)

# Installs what the suites need, then runs them in a make of its own, which looks again at
# which cross tools are there.
test:
	@$(DEPS) test
	@$(MAKE) --no-print-directory test-suites

# Both builds, both suites, a short run of every fuzz target, then the Windows suites and the
# Linux cross suites where their tools are installed (.ci/run installs them).
test-suites: unit-test asan-test fuzz-smoke $(WINDOWS_TESTS) $(CROSS_TESTS)
	@$(if $(WINDOWS_TESTS),:,echo "test-windows left out: no $(MINGW_CXX) or wine64")
	@$(if $(CROSS_LEFT_OUT),echo "left out: $(CROSS_LEFT_OUT) (no cross compiler, QEMU or \
	  GoogleTest's sources: tools/install-build-deps.sh test installs them)",:)

unit-test:
	$(CMAKE_CONFIGURE) -S . -B "$(BUILD)" -DCMAKE_BUILD_TYPE=RelWithDebInfo $(TEST_OPTIONS)
	cmake --build "$(BUILD)" -j $(JOBS)
	ctest --test-dir "$(BUILD)" --output-on-failure -j $(JOBS)

asan-test:
	$(CMAKE_CONFIGURE) -S . -B "$(ASAN_BUILD)" -DCMAKE_BUILD_TYPE=Debug -DVELDIR_SANITIZE=ON \
	  $(TEST_OPTIONS)
	cmake --build "$(ASAN_BUILD)" -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir "$(ASAN_BUILD)" --output-on-failure -j $(JOBS)

$(WINDOWS_BUILD)/build.ninja:
	$(CMAKE_CONFIGURE) -S . -B "$(WINDOWS_BUILD)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $(if $(WINE),-DVELDIR_WINE=$(WINE)) \
	  $(PROGRAM_OPTIONS)

# The programs (veldir.exe, veldir-explain.exe, veldir-board.exe), cross-built into
# $(WINDOWS_BUILD)/.
windows: $(WINDOWS_BUILD)/build.ninja
	cmake --build "$(WINDOWS_BUILD)" -j $(JOBS) --target veldir_programs

# The Windows build's unit tests, run under Wine (its prefix made first, in
# $(WINDOWS_BUILD)/wine), and the cross-check against the programs of $(BUILD), built first.
test-windows: $(WINDOWS_BUILD)/build.ninja $(BUILD)/build.ninja
	cmake --build "$(BUILD)" -j $(JOBS) --target veldir_programs
	cmake -S . -B "$(WINDOWS_BUILD)" $(TEST_OPTIONS) -DVELDIR_LINUX_BUILD="$(abspath $(BUILD))" >/dev/null
	cmake --build "$(WINDOWS_BUILD)" -j $(JOBS)
	ctest --test-dir "$(WINDOWS_BUILD)" --output-on-failure -j $(JOBS)

# One Linux cross build: `make ARCH` builds its programs in build-ARCH/, `make test-ARCH` runs
# its suites there against the programs of $(BUILD) (built first).
define cross_build
build-$(1)/build.ninja:
	$(CMAKE_CONFIGURE) -S . -B build-$(1) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/$(triplet_$(1)).cmake $(PROGRAM_OPTIONS)

$(1): build-$(1)/build.ninja
	cmake --build build-$(1) -j $(JOBS) --target veldir_programs

test-$(1): build-$(1)/build.ninja $(BUILD)/build.ninja
	cmake --build "$(BUILD)" -j $(JOBS) --target veldir_programs
	cmake -S . -B build-$(1) -DVELDIR_WERROR=ON -DVELDIR_TESTS=$(unit_suites_$(1)) \
	  -DVELDIR_LINUX_BUILD="$(abspath $(BUILD))" >/dev/null
	cmake --build build-$(1) -j $(JOBS) $(cross_check_targets_$(1))
	ctest --test-dir build-$(1) --output-on-failure -j $(JOBS)
endef
$(foreach arch,$(CROSS_ARCHES),$(eval $(call cross_build,$(arch))))

# The Debian package for a Raspberry Pi (or any Debian machine) of that architecture, left in
# build-ARCH/:  build-arm64/veldir_<version>_arm64.deb, build-armhf/veldir_<version>_armhf.deb
package-arm64: arm64
	cd build-arm64 && cpack -G DEB
package-armhf: armhf
	cd build-armhf && cpack -G DEB

demo:
	@$(DEPS) demo
	@$(MAKE) --no-print-directory all
	bash tools/demo.sh "$(BUILD)"

bench:
	$(CMAKE_CONFIGURE) -S . -B "$(BENCH_BUILD)" -DCMAKE_BUILD_TYPE=Release -DVELDIR_WERROR=$(WERROR) \
	  -DVELDIR_TESTS=OFF -DVELDIR_BENCH=ON
	cmake --build "$(BENCH_BUILD)" -j $(JOBS)
	bash bench/run.sh "$(BENCH_BUILD)"

$(FUZZ_BUILD)/build.ninja:
	CXX=clang++ $(CMAKE_CONFIGURE) -S . -B "$(FUZZ_BUILD)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVELDIR_WERROR=ON -DVELDIR_TESTS=OFF -DVELDIR_FUZZ=ON

fuzz: $(FUZZ_BUILD)/build.ninja
	cmake --build "$(FUZZ_BUILD)" -j $(JOBS)
	bash fuzz/run.sh "$(FUZZ_BUILD)" $(FUZZ_SECONDS)

# The source coverage of each fuzz target over its committed corpus (fuzz/corpus), a summary by
# folder of src/: the targets built again with clang's coverage and no sanitizers. The last
# measure, and what stays unreached, is in docs/fuzz-coverage.md.
$(FUZZ_COVERAGE_BUILD)/build.ninja:
	CXX=clang++ $(CMAKE_CONFIGURE) -S . -B "$(FUZZ_COVERAGE_BUILD)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVELDIR_WERROR=ON -DVELDIR_TESTS=OFF -DVELDIR_FUZZ=ON -DVELDIR_FUZZ_COVERAGE=ON

fuzz-coverage: $(FUZZ_COVERAGE_BUILD)/build.ninja
	cmake --build "$(FUZZ_COVERAGE_BUILD)" -j $(JOBS)
	bash fuzz/coverage.sh "$(FUZZ_COVERAGE_BUILD)"

# Every fuzz target for FUZZ_SMOKE_SECONDS from the fixed FUZZ_SMOKE_SEED, so that the same tree
# tries the same inputs on every machine: a finding fails `make test`. `make fuzz` looks further,
# from a new seed each run.
fuzz-smoke: $(FUZZ_BUILD)/build.ninja
	cmake --build "$(FUZZ_BUILD)" -j $(JOBS)
	bash fuzz/run.sh "$(FUZZ_BUILD)" $(FUZZ_SMOKE_SECONDS) $(FUZZ_SMOKE_SEED)

# The programs go in stripped. CMake lists the files it put in $(BUILD)/install_manifest.txt, and
# writes that list anew at every install, cpack's too: `make install` keeps its own copy.
INSTALLED = $(BUILD)/installed_files.txt
install: all
	cmake --install "$(BUILD)" --prefix "$(PREFIX)" --strip
	cp "$(BUILD)"/install_manifest.txt "$(INSTALLED)"

# Removes every file that the last `make install` from $(BUILD) put, then the list. Folders stay:
# they may hold other programs' files.
uninstall:
	@test -f "$(INSTALLED)" || \
	  { echo "$(INSTALLED) is missing: nothing was installed from $(BUILD)" >&2; exit 1; }
	xargs -d '\n' rm -f -- <"$(INSTALLED)"
	rm -f "$(INSTALLED)"

# The Debian package (programs, manual pages, copyright, changelog, examples), left in $(BUILD)/:
#   dpkg -c $(BUILD)/*.deb
package: all
	cd "$(BUILD)" && cpack -G DEB

# The Windows zip (the three programs, the Windows README, LICENSE, the manual pages as text and
# the sample board, in one folder named as the zip; cmake/windows_package.cmake), left in
# $(WINDOWS_BUILD)/:  $(WINDOWS_BUILD)/veldir-<version>-windows-x86_64.zip
package-windows: windows
	cd "$(WINDOWS_BUILD)" && cpack -G ZIP

format:
	clang-format -i $$(git ls-files '*.cc' '*.h')

clean:
	rm -rf "$(BUILD)" "$(ASAN_BUILD)" "$(FUZZ_BUILD)" "$(FUZZ_COVERAGE_BUILD)" "$(BENCH_BUILD)" "$(WINDOWS_BUILD)" \
	  $(addprefix build-,$(CROSS_ARCHES))
