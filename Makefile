# Thin front for CMake + Ninja. `make` builds build/veldir; `make test` is what CI runs.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
WINDOWS_BUILD ?= build-windows
JOBS       ?= $(shell nproc)
WERROR     ?= ON
PREFIX     ?= /usr/local
FUZZ_SECONDS ?= 180
FUZZ_SMOKE_SECONDS ?= 7

CMAKE_CONFIGURE = cmake -G Ninja -DVELDIR_WERROR=$(WERROR)

# The Windows cross build: Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix) and Wine (wine64).
MINGW_CXX ?= x86_64-w64-mingw32-g++-posix
WINE ?= $(firstword $(wildcard /usr/lib/wine/wine64) $(shell command -v wine64 wine 2>/dev/null))
WINDOWS_TESTS := $(if $(and $(shell command -v $(MINGW_CXX) 2>/dev/null),$(WINE)),test-windows)

.PHONY: all test unit-test asan-test windows test-windows demo bench fuzz fuzz-smoke install uninstall \
        package package-windows format clean

all: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/build.ninja:
	$(CMAKE_CONFIGURE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/build.ninja:
	$(CMAKE_CONFIGURE) -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELDIR_SANITIZE=ON

# Both builds, both suites, a short run of every fuzz target, then the Windows suites where the
# cross tools are installed (.ci/run installs them).
test: unit-test asan-test fuzz-smoke $(WINDOWS_TESTS)
	@$(if $(WINDOWS_TESTS),:,echo "test-windows left out: no $(MINGW_CXX) or wine64")

unit-test: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

asan-test: $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

$(WINDOWS_BUILD)/build.ninja:
	$(CMAKE_CONFIGURE) -S . -B $(WINDOWS_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $(if $(WINE),-DVELDIR_WINE=$(WINE))

# The programs (veldir.exe, veldir-explain.exe, veldir-board.exe), cross-built into
# $(WINDOWS_BUILD)/.
windows: $(WINDOWS_BUILD)/build.ninja
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The Windows build's unit tests, run under Wine (its prefix made first, in
# $(WINDOWS_BUILD)/wine), and the cross-check against the programs of $(BUILD), built first.
test-windows: $(WINDOWS_BUILD)/build.ninja $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	cmake -S . -B $(WINDOWS_BUILD) -DVELDIR_LINUX_BUILD=$(abspath $(BUILD)) >/dev/null
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)

demo: all
	bash tools/demo.sh $(BUILD)

bench:
	$(CMAKE_CONFIGURE) -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELDIR_TESTS=OFF -DVELDIR_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	bash bench/run.sh $(BENCH_BUILD)

$(FUZZ_BUILD)/build.ninja:
	CXX=clang++ $(CMAKE_CONFIGURE) -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDIR_TESTS=OFF -DVELDIR_FUZZ=ON

fuzz: $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Every fuzz target for FUZZ_SMOKE_SECONDS: a finding fails `make test`.
fuzz-smoke: $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SMOKE_SECONDS)

# The programs go in stripped. CMake lists the files it put in $(BUILD)/install_manifest.txt, and
# writes that list anew at every install, cpack's too: `make install` keeps its own copy.
INSTALLED = $(BUILD)/installed_files.txt
install: all
	cmake --install $(BUILD) --prefix $(PREFIX) --strip
	cp $(BUILD)/install_manifest.txt $(INSTALLED)

# Removes every file that the last `make install` from $(BUILD) put, then the list. Folders stay:
# they may hold other programs' files.
uninstall:
	@test -f $(INSTALLED) || \
	  { echo "$(INSTALLED) is missing: nothing was installed from $(BUILD)" >&2; exit 1; }
	xargs -d '\n' rm -f -- <$(INSTALLED)
	rm -f $(INSTALLED)

# The Debian package (programs, manual pages, copyright, changelog), left in $(BUILD)/:
#   dpkg -c $(BUILD)/*.deb
package: all
	cd $(BUILD) && cpack -G DEB

# The Windows zip (the three programs, README, LICENSE and the manual pages as text, in one
# folder named as the zip; cmake/windows_package.cmake), left in $(WINDOWS_BUILD)/:
#   $(WINDOWS_BUILD)/veldir-<version>-windows-x86_64.zip
package-windows: windows
	cd $(WINDOWS_BUILD) && cpack -G ZIP

format:
	clang-format -i $$(git ls-files '*.cc' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(WINDOWS_BUILD)
