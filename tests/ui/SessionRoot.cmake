# A fresh system root for one scripted session: an empty user domain and temporary folder,
# and the local domain of the shared copy (ROOT, LIBRARY).
file(REMOVE_RECURSE "${ROOT}")
file(MAKE_DIRECTORY "${ROOT}/User/Library/Preferences/Kora 60" "${ROOT}/tmp")
file(CREATE_LINK "${LIBRARY}" "${ROOT}/Library" SYMBOLIC)
