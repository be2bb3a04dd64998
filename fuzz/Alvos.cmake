# The fuzz targets, each an executable fuzz_<name> with its seed corpus in
# fuzz/corpus/<name>/ and, when present, its dictionary fuzz/<name>.dict.
set(KQ_ALVOS_FUZZ sconf promocoes status_venda)
