passwordInput._accProps = new Object();
passwordInput._accProps.name = "Last Name Input Field";
passwordInput._accProps.description = "Please type your last name.";
passwordInput._accProps.forceSimple = true;
