#!/usr/bin/env bash
# Builds a release build and the Debian package dist/velmar_<version>_<arch>.deb
# with CPack, then checks it: lintian must report no error, and the package
# must hold the programs, their data, the menu entry, icons, AppStream data,
# man pages and completion.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

# Debian's hardening flags (stack protector, fortified functions, full RELRO); the
# release preset chooses the optimisation and no debug information.
export DEB_CXXFLAGS_MAINT_STRIP="-g -O2" DEB_BUILD_MAINT_OPTIONS=hardening=+bindnow
cmake --preset release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build --preset release -j "$(nproc)"
mkdir -p dist
rm -f dist/velmar_*.deb
# CPack's work folder stays in the build tree.
cpack --config build-release/CPackConfig.cmake -B "$PWD/build-release/cpack" >/dev/null
mv build-release/cpack/velmar_*.deb dist/
deb=$(ls dist/velmar_*.deb)
echo "$deb"

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's#^\./#/#')
missing=0
for path in \
  /usr/bin/velmar /usr/bin/velmar-cli \
  /usr/share/velmar/samples/hz261213.lzh /usr/share/velmar/samples/j261213.lzh \
  /usr/share/velmar/Data/01S1200.dat \
  /usr/share/applications/jp.velmar.Velmar.desktop \
  /usr/share/metainfo/jp.velmar.Velmar.metainfo.xml \
  /usr/share/icons/hicolor/16x16/apps/jp.velmar.Velmar.png \
  /usr/share/icons/hicolor/24x24/apps/jp.velmar.Velmar.png \
  /usr/share/icons/hicolor/32x32/apps/jp.velmar.Velmar.png \
  /usr/share/icons/hicolor/48x48/apps/jp.velmar.Velmar.png \
  /usr/share/icons/hicolor/64x64/apps/jp.velmar.Velmar.png \
  /usr/share/icons/hicolor/128x128/apps/jp.velmar.Velmar.png \
  /usr/share/icons/hicolor/256x256/apps/jp.velmar.Velmar.png \
  /usr/share/icons/hicolor/scalable/apps/jp.velmar.Velmar.svg \
  /usr/share/man/man1/velmar.1.gz /usr/share/man/man1/velmar-cli.1.gz \
  /usr/share/man/ja/man1/velmar.1.gz /usr/share/man/ja/man1/velmar-cli.1.gz \
  /usr/share/bash-completion/completions/velmar-cli \
  /usr/share/zsh/vendor-completions/_velmar-cli \
  /usr/share/doc/velmar/copyright /usr/share/doc/velmar/changelog.gz; do
  if ! grep -qxF "$path" <<<"$contents"; then
    echo "the package lacks $path" >&2
    missing=1
  fi
done
[ "$missing" = 0 ]

dpkg-deb --field "$deb" Package Version Architecture Depends
# Errors fail; the remaining warnings and notes are printed for the record.
lintian --fail-on error --info "$deb"
echo "package ok: $deb"
