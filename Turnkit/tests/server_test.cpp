int dummy_server_test;
