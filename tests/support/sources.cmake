target_sources(tarn_testkit PRIVATE support/ErpStandin.h support/ErpStandin.cpp)
