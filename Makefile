# The two commands: `make run` (the demo installation) and `make test` (every test).
.PHONY: all deps deps-run build build-asan test test-release test-asan run bench mutants clean

# Every test, in this order: the release build's, the sanitizer build's, the Windows build's under Wine,
# and the fuzz targets for a bounded time.
test: test-release test-asan test-windows test-fuzz

all: build

# The Debian packages of every build and test; `make run` needs only those of deps-run.
deps:
	@scripts/deps.sh test

deps-run:
	@scripts/deps.sh run

# The release build is configured as plain CMake does, without a preset (the preset "release" says the
# same): every program must link however CMake is called, and which object of a library supplies an
# inline function depends on the optimiser. The sanitizer build covers Debug, the Windows build
# RelWithDebInfo. The tests are configured on again after a `make run`, which leaves them out.
RELEASE_CONFIGURE = cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON

build: deps
	$(RELEASE_CONFIGURE)
	cmake --build build -j2

build-asan: deps
	cmake --preset asan
	cmake --build --preset asan

test-release: build
	ctest --preset release

test-asan: build-asan
	ctest --preset asan

# The demo needs the program and its library alone, not the tests, and is built quietly: the whole
# build's output is in build/build.log.
run: deps-run
	@scripts/build-quietly.sh build tamborels-setup -DBUILD_TESTING=OFF
	@scripts/demo.sh build

# `make bench BENCH_SMALL=1` leaves out n = 100,000; the table goes to build/bench/results.md. The Windows
# program's whole installation runs under Wine there too.
bench:
	@scripts/deps.sh bench
	$(RELEASE_CONFIGURE) -DTAMBORELS_BENCH=ON
	cmake --build build -j2 --target bench_tools
	cmake --preset windows -DTAMBORELS_BENCH=ON
	cmake --build --preset windows --target bench_tools
	BENCH_SMALL=$(BENCH_SMALL) bench/run.sh build build-windows

# Faults planted one at a time in the safety checks, each against the tests of its area, in copies of
# the tree under build/mutants/ (not part of `make test`): `make mutants MUTANTS="PM-* LOG-03"` runs some.
mutants:
	@scripts/deps.sh mutants
	tests/mutants/run.sh $(MUTANTS)

clean:
	rm -rf build build-debug build-asan build-fuzz build-windows

# The Windows build (cmake/mingw-w64.cmake) in build-windows/: the program, its DLL and bin/tar.exe
# (bsdtar from Debian's libarchive sources), the platform layer with its Windows primitives, and the
# tests, which run under Wine (scripts/wine-run.sh).
.PHONY: windows dist run-windows build-windows test-windows
# `make windows` builds what `make dist` ships (the program, its DLL, tar.exe); `make build-windows`
# builds everything of the Windows build, its tests included.
windows: deps
	cmake --preset windows
	cmake --build --preset windows --target tamborels-setup bsdtar

# The setup folder a pack maker ships, as build-windows/dist/tamborels-setup-windows.zip. Signed with
# Authenticode by `make dist SIGN_PFX=<PKCS#12 file> SIGN_PASS_FILE=<file holding its password>`, and
# time-stamped with SIGN_TIMESTAMP=<RFC 3161 server address> too; the password stays in its file.
dist: windows
	SIGN_PFX='$(SIGN_PFX)' SIGN_PASS_FILE='$(SIGN_PASS_FILE)' SIGN_TIMESTAMP='$(SIGN_TIMESTAMP)' \
	  scripts/windows-dist.sh build-windows

# The demo of `make run`, by the Windows program under Wine.
run-windows: windows
	@scripts/demo.sh build-windows

build-windows: deps
	cmake --preset windows
	cmake --build --preset windows

# The lasting wineserver of the runs goes with the tests, and so do its services.
test-windows: build-windows
	ctest --preset windows; status=$$?; \
	  WINEPREFIX=$(CURDIR)/build-windows/wine-prefix wineserver -k 2>/dev/null || true; exit $$status

# The fuzz targets (tests/fuzz): built with clang in build-fuzz/, each run for a bounded time; `make fuzz`
# runs the same targets longer (FUZZ_SECONDS each, 300 unless given), an input that breaks one kept in
# build-fuzz/fuzz-artifacts/<target>/.
.PHONY: test-fuzz fuzz
FUZZ_SECONDS ?= 300
test-fuzz: deps
	tests/fuzz/run_fuzzers.sh

fuzz: deps
	TAMBORELS_FUZZ_SECONDS=$(FUZZ_SECONDS) tests/fuzz/run_fuzzers.sh

# The pictures of docs/ made afresh: the demo of `make run` and that of `make run-windows`, each run under
# an Xvfb server of its own with openbox, and their screenshots copied under the names the README shows.
.PHONY: screenshots
screenshots: windows
	@scripts/build-quietly.sh build tamborels-setup
	scripts/demo.sh build --headless
	scripts/demo.sh build-windows --headless
	for picture in main-window backup-message finished-message; do \
	  cp build/demo/screenshots/$$picture.png docs/$$picture.png; \
	  cp build-windows/demo/screenshots/$$picture.png docs/windows-$$picture.png; \
	done
