# The two commands of the README: `make run` builds and starts the game,
# `make test` builds and runs every test. Both install missing Debian packages first.
# `make install` / `make uninstall` put the game below PREFIX and take it away again;
# `make package` builds the Debian package in $(BUILD_DIR)/package/; `make screenshots` takes
# the README's pictures of the game again.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: run test build deps clean format install uninstall package screenshots

run: build
	./$(BUILD_DIR)/zanto

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

deps:
	@scripts/install-deps

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

uninstall:
	cmake --build $(BUILD_DIR) --target uninstall

# The packaging tools come first, so that the build finds help2man for the manual pages.
package: deps
	@scripts/install-deps --packaging
	cmake -S . -B $(BUILD_DIR) -G Ninja
	cmake --build $(BUILD_DIR) -j $(JOBS) --target package

screenshots: build
	scripts/screenshots $(BUILD_DIR)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR)
