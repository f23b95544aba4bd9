usernameInput._accProps = new Object();
usernameInput._accProps.name = "First Name Input Field";
usernameInput._accProps.description = "Please type your first name.";
usernameInput._accProps.forceSimple = true;
