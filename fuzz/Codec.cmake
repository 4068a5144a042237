wrenfield_fuzzer(fuzz_Codec wrenfield_codec SEEDS codec)
