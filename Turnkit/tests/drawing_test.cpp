int dummy_drawing_test;
