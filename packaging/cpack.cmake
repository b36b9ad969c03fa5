# The Debian package: `cpack -G DEB` in the build folder. Dependencies come from
# dpkg-shlibdeps; binaries are stripped; directories and files get Debian's modes.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zandel)
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velmora <support@velmora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for AI productivity tools")
# CPack puts the summary first and indents these lines itself; a blank line
# becomes Debian's paragraph mark.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zandel brings AI-assisted tools into one window: an assistant chat with
streamed answers, Markdown documents with writing suggestions and share
links, rewriting and proofreading, a hub with a calculator, stock quotes,
quizzes and flashcards, and a console for developer apps.

The package holds the program, the local service it starts from the menu
(zandel-service) and the desktop integration.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zandel.velmora.com")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS libnotify-bin)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
